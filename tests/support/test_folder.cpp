/*
 * Gives a test a temporary folder that lives as long as its object, and helpers that read whole
 * files and locate fixtures.
 */
#include "tests/support/test_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TestFolder::TestFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv_test_XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so pattern is then the real path; on failure
    // folder stays empty.
    if (mkdtemp(pattern.data()))
        folder = pattern;
}

TestFolder::~TestFolder()
{
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

std::string TestFolder::write(const std::string& name, const std::string& text) const
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
}

std::vector<std::string> TestFolder::names() const
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::string name = entry.path().filename().string();
        if (name[0] != '.')
            names.push_back(name);
    }
    return names;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string fixture_path(const std::string& name)
{
    return std::string(QV_SOURCE_TREE) + "/tests/fixtures/" + name;
}

std::string fixture_knot_path(const std::string& name)
{
    return fixture_path("knots/" + name);
}
