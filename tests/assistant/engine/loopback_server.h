/*
 * Accepts TCP connections on the loopback interface, parses one HTTP request from each, records it
 * and hands it to the test's handler, which writes the reply as raw bytes through a Connection.
 * The constructor binds and listens before it starts the worker thread, so url() and port() are
 * valid as soon as the object exists. Accepting, parsing and the handler all run on that worker;
 * tests see the recorded requests through requests(), which copies them under the mutex.
 * Destruction raises the stop flag and joins the worker before the listening socket is closed.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for transport tests: one connection at a time, each
// answered by a handler that writes raw bytes (so tests can send partial bodies, stall or
// drop the connection). It never listens on any other address.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norv::test {

struct ReceivedRequest {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // Names match without regard to case and the first of several equal headers wins. An empty
    // result means that the header is absent or has an empty value.
    std::string header(const std::string& name) const
    {
        for (const auto& [k, v] : headers) {
            // The size check comes first because this form of std::equal reads as many characters
            // from name as k has.
            if (k.size() == name.size() && std::equal(k.begin(), k.end(), name.begin(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                }))
                return v;
        }
        return {};
    }
};

class Connection {
public:
    // Borrows the descriptor: loop() closes it once the handler has returned, so a handler must
    // not keep the Connection.
    explicit Connection(int fd) : fd_(fd) {}
    // Repeats send() because it may take only part of the bytes. A failed send ends the write
    // silently, so a handler is not told that the client has gone.
    void write(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise
            // SIGPIPE and end the test process.
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += static_cast<std::size_t>(n);
        }
    }
    // A whole response with Content-Length.
    void respond(int status, const std::string& body, const std::string& extraHeaders = {})
    {
        // Each extra header must bring its own line ending, as in "X-A: 1\r\n", because the blank
        // line that ends the headers is appended directly after them.
        write("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
    }
    // Starts a chunked response; send pieces with chunk(), end with endChunks().
    void startChunked(int status, const std::string& contentType = "text/event-stream")
    {
        write("HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + contentType +
              "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
    }
    void chunk(const std::string& data)
    {
        char size[32];
        // Chunk sizes are hexadecimal: 26 bytes of data are announced as "1a". Empty data produces
        // the same bytes as endChunks() and so ends the body.
        std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        write(size + data + "\r\n");
    }
    void endChunks() { write("0\r\n\r\n"); }
    static void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

private:
    int fd_;
};

class LoopbackServer {
public:
    using Handler = std::function<void(const ReceivedRequest&, Connection&)>;

    explicit LoopbackServer(Handler handler) : handler_(std::move(handler))
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port, which getsockname() reads back below, so
        // parallel test runs do not collide.
        addr.sin_port = 0;
        ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listenFd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    ~LoopbackServer()
    {
        // An idle worker notices the flag within one 50 ms poll. A running handler is not
        // interrupted, so join() waits until it returns.
        stopping_ = true;
        thread_.join();
        ::close(listenFd_);
    }

    std::string url(const std::string& path = "") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    std::vector<ReceivedRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    // Handlers run on this thread, so a handler that stalls also holds up the next connection.
    void loop()
    {
        int served = 0;
        while (!stopping_ && served < 50) { // bounded: no test needs more requests
            pollfd p{listenFd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int fd = ::accept(listenFd_, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++served;
            ReceivedRequest request;
            // A request that could not be read completely is neither recorded nor answered; its
            // connection is just closed.
            if (readRequest(fd, request)) {
                {
                    // Recorded before the handler runs, so a client that has its reply can already
                    // find the request. The lock ends first, which lets a handler call requests()
                    // itself.
                    std::lock_guard lock(mutex_);
                    requests_.push_back(request);
                }
                Connection c(fd);
                handler_(request, c);
            }
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }

    bool readRequest(int fd, ReceivedRequest& out)
    {
        std::string data;
        char buf[4096];
        // One deadline covers headers and body together, so a slow client cannot extend it by
        // sending piecemeal.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            if (!readSome(fd, data, buf, sizeof buf, deadline))
                return false;
        }
        const std::string head = data.substr(0, headerEnd);
        std::size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        out.method = first.substr(0, first.find(' '));
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the two characters
        // from position 4.
        out.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t e = head.find("\r\n", pos);
            if (e == std::string::npos)
                e = head.size();
            const std::string line = head.substr(pos, e - pos);
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string v = line.substr(colon + 1);
                while (!v.empty() && v.front() == ' ')
                    v.erase(0, 1);
                out.headers.emplace_back(line.substr(0, colon), v);
            }
            pos = e + 2;
        }
        const std::string lengthText = out.header("Content-Length");
        const std::size_t length = lengthText.empty() ? 0 : std::stoul(lengthText);
        // Bytes that arrived behind the blank line already belong to the body; the loop below only
        // fetches what is still lacking.
        out.body = data.substr(headerEnd + 4);
        while (out.body.size() < length) {
            if (!readSome(fd, out.body, buf, sizeof buf, deadline))
                return false;
        }
        return true;
    }

    // Appends one batch of at most size bytes. Returns false on the deadline, on stop, on an error
    // or when the peer has closed; the short poll keeps the stop flag in view.
    bool readSome(int fd, std::string& into, char* buf, std::size_t size, std::chrono::steady_clock::time_point deadline)
    {
        while (std::chrono::steady_clock::now() < deadline && !stopping_) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::recv(fd, buf, size, 0);
                if (n <= 0)
                    return false;
                into.append(buf, static_cast<std::size_t>(n));
                return true;
            }
        }
        return false;
    }

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedRequest> requests_;
};

} // namespace norv::test
