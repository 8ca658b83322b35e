// A folder of its own for one test, and whole files read back.
#pragma once
#include <string>
#include <vector>

// Made under $TMPDIR (else /tmp) on construction, removed with everything
// in it on destruction. path() is empty when it could not be made.
class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& path() const { return folder; }
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // Writes the file `name` with these bytes; gives its path.
    std::string write(const std::string& name, const std::string& text) const;
    // The names in the folder, but those starting with ".".
    std::vector<std::string> names() const;

private:
    std::string folder;
};

// A file of tests/fixtures/ in the source tree, by its path there.
std::string fixture_path(const std::string& name);
// A knot file of tests/fixtures/knots/.
std::string fixture_knot_path(const std::string& name);

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::string& path);
