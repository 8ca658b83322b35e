// A constructor program's entry function run in-process, with the protocol
// lines it prints caught.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;
    std::string out;
};

// entry(argc, argv) with argv the name and then words; set_output swaps the
// stream the tool prints to and is given null again afterwards.
inline ToolRun run_tool_in_process(int (*entry)(int, char**), void (*set_output)(FILE*),
                                   const char* name, const std::vector<std::string>& words)
{
    std::vector<std::string> copies = {name};
    copies.insert(copies.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : copies)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    set_output(out);
    ToolRun run;
    run.status = entry(static_cast<int>(copies.size()), argv.data());
    set_output(nullptr);
    fclose(out);
    run.out.assign(text, size);
    free(text);
    return run;
}
