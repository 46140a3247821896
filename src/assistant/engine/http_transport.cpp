/*
 * Carries out HTTP requests through libcurl, either as one whole reply or as a stream of lines.
 * send() and streamLines() check the scheme, build a CurlExchange around a callback that takes
 * body bytes, run it, and turn its result into a reply or an exception. run() blocks its thread
 * and polls, while the callbacks keep a shared activity time and abort reason. After a run each
 * caller looks at its own stop flags before libcurl's code, because a refused write reaches
 * libcurl only as a generic error.
 */
#include "assistant/engine/http_transport.h"
#include "assistant/engine/ai_client.h"
#include "assistant/engine/curl_library.h"

#include <algorithm>
#include <cctype>
#include <functional>

namespace norv {

namespace {

using Clock = std::chrono::steady_clock;

bool isHTTPURL(const std::string& url)
{
    std::string head = url.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0;
}

// One libcurl exchange run on the calling thread through a multi handle, so that a stop
// request or an idle time-out is noticed within a fraction of a second.
class CurlExchange {
public:
    enum class Abort { none, byData, cancelled, timedOut };

    // `onData` returns false to stop reading (the exchange then ends with Abort::byData).
    CurlExchange(const AIHTTPRequest& request, std::stop_token stop, std::function<bool(std::string_view)> onData)
        : request_(request), stop_(std::move(stop)), onData_(std::move(onData))
    {
    }

    // Runs the exchange; returns libcurl's result. abort() tells why a transfer stopped early.
    // Throws AINetworkError when libcurl cannot be loaded.
    CURLcode run()
    {
        const CurlFunctions& curl = curlLibrary();
        CURL* easy = curl.easyInit();
        CURLM* multi = curl.multiInit();
        if (!easy || !multi) {
            if (easy)
                curl.easyCleanup(easy);
            if (multi)
                curl.multiCleanup(multi);
            return CURLE_FAILED_INIT;
        }
        // Lets currentStatus() query the handle from inside the data callback; cleared at the end
        // because the handle is freed.
        easy_ = easy;
        // libcurl does not copy this list, so it is freed only after the easy handle is cleaned
        // up.
        curl_slist* headers = nullptr;
        for (const auto& [name, value] : request_.headers)
            headers = curl.slistAppend(headers, (name + ": " + value).c_str());
        // No "Expect: 100-continue" round trip before sending the body.
        headers = curl.slistAppend(headers, "Expect:");

        // libcurl reads 0 as its default connect time-out, so 0 or a negative value becomes 1 ms.
        // The same setting is the idle limit in shouldAbort(); no limit is set on the whole
        // transfer.
        const long timeoutMs = static_cast<long>(std::max<std::int64_t>(1, request_.timeout.count()));
        curl.easySetopt(easy, CURLOPT_URL, request_.url.c_str());
        curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A 3xx reply is handed back as it came, so headers and body are not resent to the address
        // it names.
        curl.easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl.easySetopt(easy, CURLOPT_HTTPHEADER, headers);
        if (request_.method == "POST") {
            curl.easySetopt(easy, CURLOPT_POST, 1L);
            // An explicit size lets the body hold zero bytes or be empty. libcurl keeps the
            // pointer without copying, so the request must stay unchanged until run() returns.
            curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
            curl.easySetopt(easy, CURLOPT_POSTFIELDS, request_.body.data());
        } else if (request_.method != "GET") {
            curl.easySetopt(easy, CURLOPT_CUSTOMREQUEST, request_.method.c_str());
            if (!request_.body.empty()) {
                curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
                curl.easySetopt(easy, CURLOPT_POSTFIELDS, request_.body.data());
            }
        }
        curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, &CurlExchange::writeCallback);
        curl.easySetopt(easy, CURLOPT_WRITEDATA, this);
        curl.easySetopt(easy, CURLOPT_HEADERFUNCTION, &CurlExchange::headerCallback);
        curl.easySetopt(easy, CURLOPT_HEADERDATA, this);
        curl.easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl.easySetopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlExchange::progressCallback);
        curl.easySetopt(easy, CURLOPT_XFERINFODATA, this);

        curl.multiAddHandle(multi, easy);
        CURLcode result = CURLE_OK;
        lastActivity_ = Clock::now();
        {
            // Wakes multiPoll() at once on a stop request. Its scope closes before multiCleanup():
            // the destructor waits for a callback running on another thread, so a wake-up cannot
            // reach a freed handle.
            std::stop_callback wake(stop_, [&curl, multi] { curl.multiWakeup(multi); });
            int running = 1;
            while (true) {
                if (curl.multiPerform(multi, &running) != CURLM_OK) {
                    result = CURLE_FAILED_INIT;
                    break;
                }
                if (running == 0) {
                    int queued = 0;
                    // Stands if no finished message is queued; throwFailure() then reports a lost
                    // connection.
                    result = CURLE_GOT_NOTHING;
                    while (CURLMsg* msg = curl.multiInfoRead(multi, &queued))
                        if (msg->msg == CURLMSG_DONE)
                            result = msg->data.result;
                    break;
                }
                if (shouldAbort()) {
                    result = CURLE_ABORTED_BY_CALLBACK;
                    break;
                }
                // Waits up to 100 ms, because an idle time-out has no event of its own to end the
                // wait.
                curl.multiPoll(multi, nullptr, 0, 100, nullptr);
            }
        }
        long status = 0;
        curl.easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        status_ = status;
        // libcurl wants the easy handle taken out of the multi handle before either is freed.
        curl.multiRemoveHandle(multi, easy);
        curl.easyCleanup(easy);
        curl.multiCleanup(multi);
        curl.slistFreeAll(headers);
        easy_ = nullptr;
        return result;
    }

    Abort abort() const { return abort_; }
    long status() const { return status_; }
    // The status as known while the body arrives.
    long currentStatus() const
    {
        long status = 0;
        if (easy_)
            curlLibrary().easyGetinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

private:
    // Once set, the reason sticks. The limit is on silence: with 30 s, data at 0, 25 and 50 s
    // keeps the transfer alive, and it ends soon after 80 s if nothing more comes.
    bool shouldAbort()
    {
        if (abort_ != Abort::none)
            return true;
        if (stop_.stop_requested())
            abort_ = Abort::cancelled;
        else if (Clock::now() - lastActivity_ > request_.timeout)
            abort_ = Abort::timedOut;
        return abort_ != Abort::none;
    }

    // Returning fewer bytes than were offered makes libcurl fail the transfer; abort_ keeps the
    // real reason. The data is not zero-terminated and is valid only during the call.
    static size_t writeCallback(char* data, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<CurlExchange*>(user);
        self->lastActivity_ = Clock::now();
        if (self->stop_.stop_requested()) {
            self->abort_ = Abort::cancelled;
            return 0;
        }
        if (!self->onData_(std::string_view(data, size * count))) {
            if (self->abort_ == Abort::none)
                self->abort_ = Abort::byData;
            return 0;
        }
        return size * count;
    }

    static size_t headerCallback(char*, size_t size, size_t count, void* user)
    {
        static_cast<CurlExchange*>(user)->lastActivity_ = Clock::now();
        return size * count;
    }

    static int progressCallback(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<CurlExchange*>(user)->shouldAbort() ? 1 : 0;
    }

    const AIHTTPRequest& request_;
    std::stop_token stop_;
    std::function<bool(std::string_view)> onData_;
    // Set at the start of the transfer and when header or body bytes come in; connecting and
    // sending do not refresh it.
    Clock::time_point lastActivity_;
    Abort abort_ = Abort::none;
    CURL* easy_ = nullptr;
    long status_ = 0;
};

// The abort reason comes first, since libcurl's code then shows only that a callback stopped it.
// byData has no branch: callers check their own flags before calling.
[[noreturn]] void throwFailure(CURLcode code, CurlExchange::Abort abort)
{
    using Code = AINetworkError::Code;
    if (abort == CurlExchange::Abort::cancelled)
        throw AINetworkError(Code::cancelled, "cancelled");
    if (abort == CurlExchange::Abort::timedOut || code == CURLE_OPERATION_TIMEDOUT)
        throw AINetworkError(Code::timedOut, "The request timed out.");
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        throw AIClientError::transport("response was not HTTP");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        throw AINetworkError(Code::cannotFindHost, "A server with the specified hostname could not be found.");
    case CURLE_COULDNT_CONNECT:
        throw AINetworkError(Code::cannotConnect, "Could not connect to the server.");
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        throw AINetworkError(Code::connectionLost, "The network connection was lost.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        throw AINetworkError(Code::secureConnectionFailed, "A secure connection to the server could not be made.");
    case CURLE_WEIRD_SERVER_REPLY:
        throw AIClientError::transport("response was not HTTP");
    default:
        // libcurl's own text names the failure, never the URL or a header.
        throw AINetworkError(Code::other, curlLibrary().easyStrerror(code));
    }
}

AINetworkError tooLarge(const char* what)
{
    return AINetworkError(AINetworkError::Code::tooLarge, std::string("The server sent a ") + what + " that is too large.");
}

} // namespace

AIHTTPResponse CurlHTTPTransport::send(const AIHTTPRequest& request, std::stop_token stop)
{
    if (!isHTTPURL(request.url))
        throw AIClientError::transport("response was not HTTP");
    AIHTTPResponse response;
    bool overflow = false;
    CurlExchange exchange(request, std::move(stop), [&](std::string_view data) {
        // Tested before appending, so the body never grows past kMaxBodyBytes; a reply of exactly
        // that size passes.
        if (response.body.size() + data.size() > kMaxBodyBytes) {
            overflow = true;
            return false;
        }
        response.body.append(data);
        return true;
    });
    const CURLcode code = exchange.run();
    if (overflow)
        throw tooLarge("response");
    if (code != CURLE_OK)
        throwFailure(code, exchange.abort());
    if (exchange.status() == 0)
        throw AIClientError::transport("response was not HTTP");
    // Any non-zero status is returned, 404 or 500 included; streamLines() throws for those outside
    // 200 to 299.
    response.statusCode = exchange.status();
    return response;
}

AILineStream CurlHTTPTransport::streamLines(const AIHTTPRequest& request)
{
    if (!isHTTPURL(request.url))
        return AILineStream::failed(std::make_exception_ptr(AIClientError::transport("response was not HTTP")));
    // The request is copied into the job, as CurlExchange itself keeps only a reference and would
    // otherwise depend on the caller's object.
    return AILineStream::start([request](AILineStream::Sink& sink) {
        constexpr std::size_t kErrorBodyCap = 2000;
        AILineSplitter lines;
        std::string errorBody;
        bool errorBodyFull = false;
        bool lineTooLong = false;
        bool bodyTooLarge = false;
        std::size_t received = 0;
        long status = 0;
        // The callback needs the exchange whose constructor takes that callback, so it goes
        // through this pointer, set before run().
        CurlExchange* running = nullptr;
        auto isSuccess = [](long s) { return s >= 200 && s <= 299; };
        CurlExchange exchange(request, sink.stopToken(), [&](std::string_view data) {
            if (status == 0)
                status = running->currentStatus();
            bool keepGoing = true;
            // A streamed reply is held whole in the end (the assembled reply, the
            // transcript): it is capped like a reply read in one piece.
            received += data.size();
            if (received > kMaxBodyBytes) {
                bodyTooLarge = true;
                return false;
            }
            if (isSuccess(status)) {
                // yield() stands first so that it runs for each line; one refusal keeps keepGoing
                // false.
                lines.feed(data, [&](std::string line) { keepGoing = sink.yield(std::move(line)) && keepGoing; });
            } else {
                lines.feed(data, [&](std::string line) {
                    if (errorBodyFull)
                        return;
                    errorBody += line;
                    errorBody += '\n';
                    // Tested after a whole line: 1990 bytes plus a 50-byte line and its line feed
                    // give 2041, which is over 2000, so that line is kept and later ones are
                    // dropped.
                    errorBodyFull = errorBody.size() > kErrorBodyCap;
                });
                keepGoing = !errorBodyFull;
            }
            // Guards against a line that never ends, which the splitter would go on holding back.
            if (lines.pendingSize() > kMaxLineBytes) {
                lineTooLong = true;
                keepGoing = false;
            }
            return keepGoing;
        });
        running = &exchange;
        const CURLcode code = exchange.run();
        // An empty body never reaches the callback, so the status is still unknown here.
        if (status == 0)
            status = exchange.status();
        // Checked first, so a stop wins even over a transfer that finished.
        if (sink.stopToken().stop_requested())
            throw AINetworkError(AINetworkError::Code::cancelled, "cancelled");
        if (bodyTooLarge)
            throw tooLarge("response");
        if (lineTooLong)
            throw tooLarge("line");
        // Stopping once the error text is full is deliberate: libcurl reports a failure, yet the
        // HTTP status is what gets thrown.
        const bool stoppedForErrorBody = errorBodyFull && exchange.abort() == CurlExchange::Abort::byData;
        if (code != CURLE_OK && !stoppedForErrorBody)
            throwFailure(code, exchange.abort());
        if (status == 0)
            throw AIClientError::transport("response was not HTTP");
        if (isSuccess(status)) {
            // Hands over a last line that had no line feed; with no transfer left to stop,
            // yield()'s answer is not needed.
            lines.finish([&](std::string line) { sink.yield(std::move(line)); });
            return;
        }
        if (!errorBodyFull)
            lines.finish([&](std::string line) {
                errorBody += line;
                errorBody += '\n';
            });
        throw AIClientError::httpStatus(status, errorBody);
    });
}

} // namespace norv
