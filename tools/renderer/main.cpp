// A stand-in for the outside SDL renderers the spun-knot movie starts
// ("renderer" and "raytracer"): it checks that the frame file holds one
// complete patch, says what it read and renders nothing.
//
//   renderer -sSTART -eEND FRAME_FILE
#include <cstdio>
#include <cstring>
#include <string>

static std::string base_name(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int main(int argc, char** argv)
{
    std::string me = base_name(argv[0]);
    if (argc != 4 || strncmp(argv[1], "-s", 2) != 0 || strncmp(argv[2], "-e", 2) != 0) {
        fprintf(stderr, "usage: %s -sSTART -eEND FRAME_FILE\n", me.c_str());
        return 2;
    }
    FILE* in = fopen(argv[3], "r");
    if (!in) {
        printf("%s: can't read `%s'\n", me.c_str(), argv[3]);
        return 1;
    }
    std::string patch, line;
    int patches = 0, ends = 0;
    long vertices = 0;
    bool inside = false;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, in)) {
        line = buffer;
        if (line.compare(0, 6, "patch ") == 0) {
            ++patches;
            inside = true;
            patch = line.substr(6, line.find_first_of(" (\n", 6) - 6);
            continue;
        }
        if (inside) {
            for (size_t at = line.find("cv(("); at != std::string::npos; at = line.find("cv((", at + 4))
                ++vertices;
            if (line.compare(0, 2, ");") == 0) {
                inside = false;
                if (line.find("End of patch " + patch) != std::string::npos)
                    ++ends;
            }
        }
    }
    fclose(in);
    if (patches != 1 || ends != 1 || vertices == 0) {
        printf("%s: `%s' holds %d patches, %d complete\n", me.c_str(), argv[3], patches, ends);
        return 1;
    }
    printf("%s: frames %s to %s of `%s': patch %s, %ld control vertices; nothing rendered\n",
           me.c_str(), argv[1] + 2, argv[2] + 2, argv[3], patch.c_str(), vertices);
    return 0;
}
