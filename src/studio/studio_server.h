// The studio's HTTP server: 127.0.0.1 only, every request checked for the
// token, its Host and its Origin before anything else is read, the page's
// files, and the calls the page makes on the open network.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "studio/opened_network.h"

namespace httplib {
class Server;
}

namespace quorvel::studio {

// Networks and request bodies above this are refused with a message.
inline constexpr std::size_t networkSizeLimit = 64000000;

struct StudioOptions {
    std::string folder;   // what the page may open and save in
    std::string pageDir;  // the bundled page
    int port = 0;         // 0: any free port
    std::string token;    // newToken() unless a test gives one
    std::string templates;  // the converter's templates (findTemplateFolder)
};

class StudioServer {
public:
    explicit StudioServer(StudioOptions options);
    ~StudioServer();
    StudioServer(const StudioServer&) = delete;
    StudioServer& operator=(const StudioServer&) = delete;

    // Opens a file of the folder before the page asks for one. Throws
    // Failure when it cannot be read.
    void open(const std::string& relative);

    // Binds 127.0.0.1; returns the port. Throws Failure when it cannot.
    int bind();
    // What the user opens: the address with the token.
    std::string address() const;
    // Answers requests until stop() (from any thread, or a signal's
    // watcher).
    void serve();
    void stop();

private:
    struct Routes;
    void route();

    StudioOptions options_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::mutex mutex_;                            // guards current_ and data_
    std::shared_ptr<const OpenedNetwork> current_;
    // The measurements table last read and the network's file name: as the
    // page keeps its data while a file of that name is open, each run of it
    // is held to them.
    struct KeptData {
        std::string network, name, text;
    } data_;
    std::mutex busy_;                             // one run or query at a time
    std::atomic<int> stop_{0};                    // a StopState for the runs
};

}  // namespace quorvel::studio
