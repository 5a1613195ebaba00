// A scratch folder for one test, with small file helpers; removed when the test ends.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each instance owns one uniquely named folder under the system temp directory from construction
// to destruction; copying is deleted so two objects cannot remove the same folder.
class TestFolder {
public:
    TestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "voko-test-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a mutable
        // std::string passed through data().
        path_ = mkdtemp(pattern.data());
    }
    ~TestFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Joins with a plain "/", so a name such as "a/b.txt" becomes a path into a subfolder that
    // Write creates first.
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes bytes as given, creating the folders on the way.
    std::string Write(const std::string& name, const std::string& bytes, bool executable = false) const {
        std::string file = *this / name;
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        // 0755 lets the file be run, as a script or tool stub.
        if (executable) chmod(file.c_str(), 0755);
        return file;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static bool Exists(const std::string& file) { return std::filesystem::exists(file); }

private:
    std::string path_;
};
