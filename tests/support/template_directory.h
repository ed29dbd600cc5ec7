// Test helper: a fresh working directory, removed again afterwards, in
// which a test places the template files a piece of the program loads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace quorvel::test {

class TemplateDirectory {
public:
    TemplateDirectory() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-unit-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
        root_ = pattern;
        std::filesystem::create_directory(root_ / "templates");
        std::filesystem::current_path(root_);
    }
    ~TemplateDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(root_, ignored);
    }
    TemplateDirectory(const TemplateDirectory&) = delete;
    TemplateDirectory& operator=(const TemplateDirectory&) = delete;

    // Writes templates/NAME with exactly these bytes.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream file(root_ / "templates" / name, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(file.good()) << "cannot write templates/" << name;
    }

    void remove(const std::string& name) const { std::filesystem::remove(root_ / "templates" / name); }

private:
    std::filesystem::path previous_;
    std::filesystem::path root_;
};

}  // namespace quorvel::test
