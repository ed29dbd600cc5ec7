#include "studio/studio_server.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "base/diagnostic.h"
#include "base/failure.h"
#include "base/load_file.h"
#include "base/replacing_file.h"
#include "experiment/measured_data.h"
#include "network/value_change.h"
#include "studio/access.h"
#include "studio/band_runs.h"
#include "studio/condition_runs.h"
#include "studio/data_fit_runs.h"
#include "studio/json_text.h"
#include "studio/query_answers.h"
#include "verify/stochastic/run_options.h"

namespace quorvel::studio {
namespace {

namespace fs = std::filesystem;

// The types carry a charset, which also keeps the server from compressing
// them: on 127.0.0.1 compressing a large answer costs far more time than
// sending it (about a second for the page's script).
void answer(httplib::Response& res, int status, const std::string& json) {
    res.status = status;
    res.set_content(json, "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    // The body is always an object with one "error" string, escaped by jsonString.
    answer(res, status, "{\"error\":" + jsonString(message) + "}");
}

std::string megabytes(std::uintmax_t bytes) {
    char text[32];
    // Decimal megabytes with one decimal: 64000000 bytes gives "64.0 MB", 1500000 gives "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    return text;
}

std::string tooLarge(std::uintmax_t bytes) {
    // For example, 70000000 bytes reads "the network is 70.0 MB; the studio opens networks of up
    // to 64.0 MB".
    return "the network is " + megabytes(bytes) + "; the studio opens networks of up to " +
           megabytes(networkSizeLimit);
}

// A number parameter of the request, or `fallback` when absent; a
// malformed one is refused by the caller with `bad` set.
std::uint64_t countParameter(const httplib::Request& req, const char* key, std::uint64_t fallback, bool& bad) {
    if (!req.has_param(key)) return fallback;
    const std::string value = req.get_param_value(key);
    char* end = nullptr;
    // The digits are read in base 10. The result is returned even when malformed, so the caller
    // must check `bad` before using it.
    const unsigned long long n = std::strtoull(value.c_str(), &end, 10);
    // "12" gives 12. "12x" is bad because `end` stops at 'x', "" is bad, and "-3" is bad even
    // though strtoull would accept the minus sign.
    if (value.empty() || *end || value[0] == '-') bad = true;
    return n;
}

double numberParameter(const httplib::Request& req, const char* key, double fallback, bool& bad) {
    if (!req.has_param(key)) return fallback;
    const std::string value = req.get_param_value(key);
    char* end = nullptr;
    const double x = std::strtod(value.c_str(), &end);
    // `!(x > 0)` rejects zero, negatives and NaN. "inf" parses to infinity and fails the 1e12 cap,
    // and trailing text such as "5s" leaves `*end` set.
    if (value.empty() || *end || !(x > 0) || x > 1e12) bad = true;
    return x;
}

// The page's own files, by name: nothing the client sends reaches a path.
const char* pageType(const std::string& name) {
    // Only these four names are served; any other name gives null, which the caller turns into a
    // 404.
    if (name == "studio.js" || name == "report.js") return "application/javascript; charset=utf-8";
    if (name == "studio.css" || name == "report.css") return "text/css; charset=utf-8";
    return nullptr;
}

std::string readWhole(const std::string& path) {
    // A file that cannot be loaded surfaces as a Failure, which the page routes turn into a 500.
    LoadedFile file = loadFile(path.c_str());
    return std::string(file.data(), file.size);
}

}  // namespace

StudioServer::StudioServer(StudioOptions options) : options_(std::move(options)), server_(new httplib::Server) {
    // An empty token is replaced by a fresh one, so the server never runs without a token.
    if (options_.token.empty()) options_.token = newToken();
    // The routes are installed at construction, before `bind` and `serve`.
    route();
}

StudioServer::~StudioServer() = default;

void StudioServer::open(const std::string& relative) {
    const ConfinedPath path = confinedPath(options_.folder, relative);
    // A path the folder confinement refuses is CannotOpen, which /api/open answers with 400.
    if (!path.refusal.empty()) throw Failure(FailureCause::CannotOpen, relative + ": " + path.refusal);
    std::error_code error;
    // The size is checked before reading. When `file_size` fails, the check is skipped and reading
    // the file reports the problem instead.
    const std::uintmax_t size = fs::file_size(path.path, error);
    // Content is the cause /api/open maps to 413.
    if (!error && size > networkSizeLimit) throw Failure(FailureCause::Content, relative + ": " + tooLarge(size));
    // The title name is only the last path component, while `relative` keeps the path inside the
    // folder for saving.
    auto file = loadOpenedFile(fs::path(relative).filename().string(), relative, readWhole(path.path));
    auto opened = openNetwork(std::move(file), {}, options_.templates);
    // The conversion runs without the lock, which is held only for the swap.
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = std::move(opened);
}

int StudioServer::bind() {
    // With port 0, `bind_to_any_port` returns the chosen port or a negative value. A given port
    // becomes -1 when `bind_to_port` fails, so one test covers both cases.
    port_ = options_.port == 0 ? server_->bind_to_any_port("127.0.0.1")
                               : (server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1);
    if (port_ <= 0)
        throw Failure(FailureCause::CannotOpen,
                      "cannot listen on 127.0.0.1" + (options_.port ? ":" + std::to_string(options_.port) : std::string()));
    return port_;
}

std::string StudioServer::address() const {
    // The token travels in the query string only on this first address; the cookie set in the
    // pre-routing handler carries it afterwards.
    return "http://127.0.0.1:" + std::to_string(port_) + "/?token=" + options_.token;
}

void StudioServer::serve() { server_->listen_after_bind(); }

void StudioServer::stop() {
    // `stop_` is set first, so runs in progress see Stopping while the server shuts down.
    stop_.store(stochastic::Stopping);
    server_->stop();
}

void StudioServer::route() {
    httplib::Server& s = *server_;
    // Larger bodies get status 413, which the error handler turns into the size message.
    s.set_payload_max_length(networkSizeLimit);
    // Nothing is read or answered before the request is known to come from
    // the page this server printed the address of.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        using R = httplib::Server::HandlerResponse;
        // Host is checked first, then Origin, then the token. The first failing check refuses the
        // request, and no route runs.
        if (!hostAllowed(req.get_header_value("Host"), port_)) {
            refuse(res, 403, "refused: the Host header does not name this server");
            return R::Handled;
        }
        if (!originAllowed(req.get_header_value("Origin"), port_)) {
            refuse(res, 403, "refused: the request comes from another site's page");
            return R::Handled;
        }
        const std::string token = presentedToken(req.get_param_value("token"), req.get_header_value("Cookie"));
        if (!sameToken(token, options_.token)) {
            refuse(res, 403, "refused: open the address quorvel-studio printed, with its token");
            return R::Handled;
        }
        // Whenever the token comes as a parameter it is stored in a cookie. HttpOnly keeps it from
        // the page's script, and SameSite=Strict withholds it from other sites' requests.
        if (req.has_param("token"))
            res.set_header("Set-Cookie", std::string(tokenCookie) + "=" + options_.token +
                                             "; Path=/; HttpOnly; SameSite=Strict");
        // Unhandled lets routing go on to the matching handler.
        return R::Unhandled;
    });
    s.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        // The error handler also runs after handlers that called `refuse`; a non-empty body means
        // the reason is already written.
        if (!res.body.empty()) return;  // a handler said why already
        if (res.status == 413)
            refuse(res, 413, tooLarge(std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10)));
        else
            refuse(res, res.status, "no such request");
    });

    s.Get("/", [this](const httplib::Request&, httplib::Response& res) {
        try {
            res.set_content(readWhole(options_.pageDir + "/index.html"), "text/html; charset=utf-8");
        } catch (const Failure& e) {
            refuse(res, 500, std::string("the page is missing: ") + e.what());
        }
    });
    // A 204 answers the browser's icon request so that it does not reach the error handler as a
    // 404.
    s.Get("/favicon.ico", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    // The pattern admits only lowercase letters and dots, so no slash can appear, and `pageType`
    // then allows just four names.
    s.Get(R"(/page/([a-z.]+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        const char* type = pageType(name);
        if (!type) return refuse(res, 404, "no such file of the page");
        try {
            res.set_content(readWhole(options_.pageDir + "/" + name), type);
        } catch (const Failure& e) {
            refuse(res, 500, std::string("the page is missing: ") + e.what());
        }
    });

    // `current` copies the shared_ptr under the lock; the copy keeps that network alive for the
    // handler after the lock is released.
    auto current = [this] {
        std::lock_guard<std::mutex> lock(mutex_);
        return current_;
    };
    s.Get("/api/network", [current](const httplib::Request&, httplib::Response& res) {
        auto opened = current();
        // Before anything is opened, the page gets {"none":true}.
        answer(res, 200, opened ? opened->json : "{\"none\":true}");
    });
    s.Get("/api/files", [this](const httplib::Request&, httplib::Response& res) {
        std::string out = "{\"files\":[";
        std::error_code error;
        bool first = true;
        // Only the folder's top level is listed, and only names are sent. With the error_code
        // overload, a folder that cannot be read gives an empty list instead of throwing.
        for (const fs::directory_entry& e : fs::directory_iterator(options_.folder, error)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file(error) || (ext != ".xgmml" && ext != ".xml")) continue;
            if (!first) out += ',';
            first = false;
            appendJsonString(out, e.path().filename().string());
        }
        answer(res, 200, out + "]}");
    });
    s.Post("/api/open", [this, current](const httplib::Request& req, httplib::Response& res) {
        try {
            open(req.get_param_value("path"));
        } catch (const Failure& e) {
            // A Content failure from `open` comes from the size check, hence 413; refused paths
            // and unreadable files give 400.
            return refuse(res, e.cause() == FailureCause::Content ? 413 : 400, e.what());
        }
        // After a successful open `current_` is set, so the answer is the network now current.
        answer(res, 200, current()->json);
    });
    s.Post("/api/upload", [this](const httplib::Request& req, httplib::Response& res) {
        // `filename()` drops any directories the page sent; an empty name becomes "network.xgmml".
        const std::string name = fs::path(req.get_param_value("name")).filename().string();
        // An empty `relative` marks an upload, so /api/save never treats a file in the folder as
        // this network's own file. The body is already bounded by the payload limit.
        auto opened = openNetwork(loadOpenedFile(name.empty() ? "network.xgmml" : name, "", req.body), {},
                                  options_.templates);
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = opened;
        answer(res, 200, opened->json);
    });
    // Builds one handler per download; `what` chooses the model text or the query text. For
    // "cascade.xgmml" the files are named "cascade.xml" and "cascade.q".
    auto download = [current](const char* what) {
        return [current, what](const httplib::Request&, httplib::Response& res) {
            auto opened = current();
            // `model()` is null when the conversion failed, so there is nothing to download.
            if (!opened || !opened->model()) return refuse(res, 409, "no model: open a network that converts");
            const bool model = std::string(what) == "model";
            const std::string stem = fs::path(opened->file->name).stem().string();
            res.set_header("Content-Disposition",
                           "attachment; filename=\"" + stem + (model ? ".xml" : ".q") + "\"");
            res.set_content(model ? opened->condition->modelText : opened->condition->queryText,
                            model ? "application/xml; charset=utf-8" : "text/plain; charset=utf-8");
        };
    };
    s.Get("/api/model", download("model"));
    s.Get("/api/queries", download("queries"));

    // One value changed in the page: the network as changed replaces the
    // one shown, or the change is refused with the reason and nothing changes.
    s.Post("/api/edit", [this, current](const httplib::Request& req, httplib::Response& res) {
        auto opened = current();
        if (!opened) return refuse(res, 409, "no network open");
        std::vector<ValueChange> changes;
        try {
            const ValueChange change = parseValueChange(req.get_param_value("change"));
            // Changes are keyed by the value's name, so at most one change per value is kept.
            const std::string name = change.name.text();
            for (const ValueChange& c : opened->changes)
                if (c.name.text() != name) changes.push_back(c);
            // For example, with {k1=2, k2=5} a new k1=3 gives {k2=5, k1=3}, and the same request
            // with undo=1 gives {k2=5}.
            if (req.get_param_value("undo") != "1") changes.push_back(change);
            // The conversion runs outside the lock. When it throws, the catch answers 400 and
            // `current_` keeps the network as it was.
            auto edited = openNetwork(opened->file, std::move(changes), options_.templates);
            std::lock_guard<std::mutex> lock(mutex_);
            // The comparison is by pointer. If an open, upload or other edit replaced the network
            // since the snapshot, this edit was built on an older base and is refused instead of
            // overwriting it.
            if (current_ != opened) return refuse(res, 409, "the network changed meanwhile: try again");
            current_ = edited;
            answer(res, 200, edited->json);
        } catch (const Failure& e) {
            refuse(res, 400, e.what());
        }
    });
    // The file as opened with only the changed values different.
    auto saved = [](const OpenedNetwork& opened) { return changedFile(*opened.file, opened.changes); };
    s.Get("/api/saved", [current, saved](const httplib::Request&, httplib::Response& res) {
        auto opened = current();
        if (!opened) return refuse(res, 409, "no network open");
        try {
            // The download keeps the name the file was opened under.
            res.set_header("Content-Disposition", "attachment; filename=\"" + opened->file->name + "\"");
            res.set_content(saved(*opened), "application/xml; charset=utf-8");
        } catch (const Failure& e) {
            refuse(res, 400, e.what());
        }
    });
    s.Post("/api/save", [this, current, saved](const httplib::Request& req, httplib::Response& res) {
        auto opened = current();
        if (!opened) return refuse(res, 409, "no network open");
        const std::string relative = req.get_param_value("path");
        // The target must lie inside the folder; a refusal names the path the page sent.
        const ConfinedPath path = confinedPath(options_.folder, relative);
        if (!path.refusal.empty()) return refuse(res, 400, relative + ": " + path.refusal);
        std::error_code error;
        // With the error_code overload, `equivalent` is false when the target does not exist yet,
        // so a new name saves without confirmation. An uploaded network has no `relative` and
        // never counts as the same file.
        const bool same = !opened->file->relative.empty() &&
                          fs::equivalent(path.path, fs::path(options_.folder) / opened->file->relative, error);
        // Writing over the opened file needs overwrite=1 from the page.
        if (same && req.get_param_value("overwrite") != "1")
            return refuse(res, 409, relative + " is the file opened: save under another name, or confirm");
        try {
            // The text goes through ReplacingFile and is committed only after all of it was
            // streamed. A Failure from `changedFile` or from writing skips the commit and becomes
            // a 400.
            ReplacingFile out(path.path);
            out.stream() << saved(*opened);
            out.commit();
        } catch (const Failure& e) {
            return refuse(res, 400, e.what());
        }
        answer(res, 200, "{\"saved\":" + jsonString(relative) + "}");
    });
    // A measurements table, read against the network shown.
    s.Post("/api/data", [this, current](const httplib::Request& req, httplib::Response& res) {
        auto opened = current();
        if (!opened || !opened->condition) return refuse(res, 409, "no model: open a network that converts");
        const std::string name = fs::path(req.get_param_value("name")).filename().string();
        // Names go through `filename()` as in upload; an empty name becomes "data.tsv".
        Source table(name.empty() ? "data.tsv" : name);
        table.assign(req.body.data(), req.body.size());
        try {
            // The table is read against the root node of the converted document, not the file as
            // opened.
            const MeasuredData data = readMeasuredData(table, opened->condition->document->first_node());
            std::string out = "{\"observables\":[";
            for (std::size_t i = 0; i < data.observables.size(); ++i) {
                const Observable& o = data.observables[i];
                // The index is the observable's position in `reactants`, the same order as the
                // page's "reactants". With reactants [A, B, C], modelName "C" gives 2, and a name
                // not among them gives null.
                const auto r = std::find(opened->reactants.begin(), opened->reactants.end(), o.modelName);
                out += std::string(i ? "," : "") + "{\"label\":" + jsonString(o.label) + ",\"modelName\":" +
                       jsonString(o.modelName) + ",\"reactant\":" +
                       (r == opened->reactants.end() ? std::string("null") : std::to_string(r - opened->reactants.begin())) + "}";
            }
            out += "],\"measurements\":[";
            for (std::size_t i = 0; i < data.measurements.size(); ++i) {
                const Measurement& m = data.measurements[i];
                out += std::string(i ? "," : "") + "{\"observable\":" + std::to_string(m.observable) + ",\"time\":";
                appendJsonNumber(out, m.time);
                out += ",\"value\":";
                appendJsonNumber(out, m.value);
                out += ",\"sd\":";
                // A measurement without a standard deviation sends null.
                if (m.sd) appendJsonNumber(out, *m.sd);
                else out += "null";
                out += ",\"condition\":" + jsonString(m.condition) + "}";
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // The table is kept only after it was read without error, so a failed read leaves
                // the earlier one in place. It is keyed by the network's file name for /api/run.
                data_ = KeptData{opened->file->name, table.path(), req.body};
            }
            answer(res, 200, out + "]}");
        } catch (const Failure& e) {
            std::ostringstream line;
            report(line, "quorvel-studio", table.contains(e.where()) ? &table : nullptr, e.where(), Severity::Error, e.what());
            std::string text = line.str();
            // The trailing newline of the diagnostic is dropped because the text goes into a JSON
            // string.
            if (!text.empty() && text.back() == '\n') text.pop_back();
            refuse(res, 400, text);
        }
    });

    // Runs not yet begun when Stop comes are stopped too: the flag stays
    // Stopping until the next run starts.
    s.Post("/api/stop", [this](const httplib::Request&, httplib::Response& res) {
        // If `busy_` is free, no query or run is going, so nothing is set and the answer is
        // {"stopped":false}.
        std::unique_lock<std::mutex> idle(busy_, std::try_to_lock);
        if (!idle) stop_.store(stochastic::Stopping);
        answer(res, 200, idle ? "{\"stopped\":false}" : "{\"stopped\":true}");
    });

    s.Post("/api/query", [this, current](const httplib::Request& req, httplib::Response& res) {
        auto opened = current();
        if (!opened || !opened->model()) return refuse(res, 409, "no model: open a network that converts");
        bool bad = false;
        QueryRequest q;
        q.text = req.body;
        q.fileName = fs::path(opened->file->name).stem().string() + ".q";
        // An absent seed takes the stochastic default, the same as /api/run.
        q.seed = countParameter(req, "seed", stochastic::defaultSeed, bad);
        q.trace = req.get_param_value("trace") == "1";
        if (bad) return refuse(res, 400, "the seed is a whole number");
        // `busy_` is held for the whole query, which is answered within this handler.
        std::unique_lock<std::mutex> lock(busy_, std::try_to_lock);
        if (!lock) return refuse(res, 409, "runs are going on: stop them or wait for them");
        // `stop_` is reset so that a Stop sent while idle does not end this query.
        stop_.store(stochastic::Idle);
        const QueryAnswers a = answerQueryText(*opened->model(), q, stop_);
        // Both fields are always sent; "error" is an empty string when every query was answered.
        answer(res, 200, "{\"text\":" + jsonString(a.text) + ",\"error\":" + jsonString(a.error) + "}");
    });

    // The runs stream their progress as lines of JSON, then the band.
    s.Post("/api/run", [this, current](const httplib::Request& req, httplib::Response& res) {
        auto opened = current();
        if (!opened || !opened->model()) return refuse(res, 409, "no model: open a network that converts");
        bool bad = false;
        BandRequest r;
        // The defaults are 100 runs, the stochastic seed and the network's own horizon. For
        // example, runs=0 or runs=100001 is refused, and so is horizon=0.
        r.runs = countParameter(req, "runs", 100, bad);
        r.seed = countParameter(req, "seed", stochastic::defaultSeed, bad);
        r.horizon = numberParameter(req, "horizon", opened->horizon, bad);
        if (bad || r.runs == 0 || r.runs > 100000)
            return refuse(res, 400, "runs is a whole number from 1 to 100000, horizon a positive number, seed a whole number");
        // From one to four threads. `hardware_concurrency` may return 0, and `max` then gives 1.
        r.threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
        std::vector<Condition> conditions;
        try {
            conditions = readPageConditions(*opened, req.body);
        } catch (const Failure& e) {
            return refuse(res, 400, e.what());
        }
        KeptData data;
        {
            std::lock_guard<std::mutex> kept(mutex_);
            // The kept table is copied under `mutex_` and used only if it was read for a network
            // of the same file name.
            if (!data_.network.empty() && data_.network == opened->file->name) data = data_;
        }
        // The lock lives in a shared_ptr that the chunked provider captures, because streaming
        // happens after this handler returns. `busy_` stays held until the provider unlocks it at
        // the end.
        auto lock = std::make_shared<std::unique_lock<std::mutex>>(busy_, std::try_to_lock);
        if (!*lock) return refuse(res, 409, "runs are going on: stop them or wait for them");
        // The reset happens before streaming starts, so an earlier Stop does not end these runs.
        stop_.store(stochastic::Idle);
        res.set_chunked_content_provider(
            "application/x-ndjson", [this, opened, r, lock, conditions, data](std::size_t, httplib::DataSink& sink) {
                auto last = std::chrono::steady_clock::now();
                auto say = [&](const std::string& line) { return sink.write(line.data(), line.size()); };
                auto progress = [&](std::uint64_t done, std::uint64_t total) {
                    const auto now = std::chrono::steady_clock::now();
                    // Progress lines go out at most once per 100 ms, except the last one, where
                    // done equals total. For example, done=50 of 100 arriving 40 ms after the
                    // previous line is skipped.
                    if (done < total && now - last < std::chrono::milliseconds(100)) return true;
                    last = now;
                    // A page that went away stops its runs.
                    return say("{\"done\":" + std::to_string(done) + ",\"total\":" + std::to_string(total) + "}\n");
                };
                std::string end;
                bool ran = false;
                try {
                    // The band's JSON ends with a newline, keeping the stream one JSON object per
                    // line.
                    end = runConditions(*opened, conditions, r, options_.templates, stop_, progress) + "\n";
                    ran = true;
                } catch (const Failure& e) {
                    end = "{\"error\":" + jsonString(e.what()) + "}\n";
                } catch (const std::bad_alloc&) {
                    end = "{\"error\":\"out of memory\"}\n";
                }
                // The fit follows the curves, from the same runs sampled at the measured times.
                if (say(end) && ran && !data.network.empty() && stop_.load() != stochastic::Stopping) {
                    std::string fit;
                    try {
                        Source table(data.name);
                        table.assign(data.text.data(), data.text.size());
                        fit = dataFitJson(*opened, conditions, table, r, options_.templates, stop_);
                        // An empty fit from `dataFitJson` writes no line.
                        if (!fit.empty()) fit = "{\"fit\":" + fit + "}\n";
                    } catch (const Failure& e) {
                        fit = "{\"fitError\":" + jsonString(e.what()) + "}\n";
                    } catch (const std::bad_alloc&) {
                        fit = "{\"fitError\":\"out of memory\"}\n";
                    }
                    if (!fit.empty()) say(fit);
                }
                // The stream is closed before `busy_` is released.
                sink.done();
                lock->unlock();
                return true;
            });
    });
}

}  // namespace quorvel::studio
