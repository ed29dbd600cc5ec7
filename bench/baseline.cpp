// The least a converter of this input must do, as a yardstick for its
// speed and memory: load the file whole, parse it in place, visit every
// element and attribute, and write as many bytes as the model has, in large
// writes. Nothing is released: the process ends anyway.
//
//   quorvel-baseline INPUT OUTPUT_BYTES   (the bytes go to standard output)
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidxml/rapidxml.hpp>

namespace {

using Node = rapidxml::xml_node<char>;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "quorvel-baseline: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

char* load(const char* path) {
    int fd = ::open(path, O_RDONLY);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) fail(path);
    std::size_t size = static_cast<std::size_t>(info.st_size);
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (!text) fail("malloc");
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::read(fd, text + done, size - done);
        if (n <= 0) fail(path);
        done += static_cast<std::size_t>(n);
    }
    text[size] = '\0';
    ::close(fd);
    return text;
}

// Folds the first byte of every element name, attribute name and value, so
// that the walk cannot be optimised away.
unsigned visit(const Node* root) {
    unsigned sum = 0;
    std::vector<const Node*> pending{root};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        for (const Node* child = node->first_node(); child; child = child->next_sibling()) {
            if (child->name()[0] == '\0') continue;
            sum += static_cast<unsigned char>(child->name()[0]);
            for (auto* a = child->first_attribute(); a; a = a->next_attribute())
                sum += static_cast<unsigned char>(a->name()[0]) ^ static_cast<unsigned char>(a->value()[0]);
            if (child->first_node()) pending.push_back(child);
        }
    }
    return sum;
}

void writeBytes(std::size_t count, unsigned seed) {
    static char block[1 << 20];
    std::memset(block, 'a' + static_cast<int>(seed % 26), sizeof block);
    while (count > 0) {
        std::size_t n = count < sizeof block ? count : sizeof block;
        ssize_t written = ::write(1, block, n);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("write");
        }
        count -= static_cast<std::size_t>(written);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s INPUT OUTPUT_BYTES\n", argv[0]);
        return 1;
    }
    char* text = load(argv[1]);
    auto* document = new rapidxml::xml_document<char>;
    try {
        document->parse<0>(text);
    } catch (const rapidxml::parse_error& e) {
        std::fprintf(stderr, "quorvel-baseline: %s: %s\n", argv[1], e.what());
        return 3;
    }
    writeBytes(std::strtoull(argv[2], nullptr, 10), visit(document));
    return 0;
}
