/*
 * Stands in for the network in tests by answering from two queues, one for whole replies and one
 * for line streams, each used up first in, first out. A request is recorded before its queue is
 * looked at, so it shows up in requests() even when nothing was queued and the call fails as a
 * refused connection. Queueing does not take the mutex, so queue replies before other threads
 * start sending.
 */
#pragma once
// A scripted AIHTTPTransport: records every request and answers from queued replies.
#include "assistant/engine/ai_client.h"
#include "assistant/engine/http_transport.h"

#include <deque>
#include <mutex>

namespace norv::test {

class FakeTransport : public AIHTTPTransport {
public:
    struct StreamScript {
        std::vector<std::string> lines;
        std::exception_ptr error; // ends the stream after the lines when set
    };

    explicit FakeTransport(bool streaming = true) : streaming_(streaming) {}

    void queueResponse(AIHTTPResponse r) { responses_.push_back(std::move(r)); }
    void queueStream(StreamScript s) { streams_.push_back(std::move(s)); }
    // Feeds the stream queue, not send: the stream yields no lines and ends at once with the HTTP
    // status error.
    void queueStatus(long status, std::string body)
    {
        queueStream({{}, std::make_exception_ptr(AIClientError::httpStatus(status, std::move(body)))});
    }

    AIHTTPResponse send(const AIHTTPRequest& request, std::stop_token) override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (responses_.empty())
            throw AINetworkError(AINetworkError::Code::cannotConnect, "Could not connect to the server.");
        AIHTTPResponse r = responses_.front();
        responses_.pop_front();
        return r;
    }

    AILineStream streamLines(const AIHTTPRequest& request) override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (streams_.empty())
            return AILineStream::failed(std::make_exception_ptr(AINetworkError(AINetworkError::Code::cannotConnect, "no script")));
        StreamScript s = streams_.front();
        streams_.pop_front();
        // The script is captured by value because the producer must not depend on this function's
        // local once it has returned.
        return AILineStream::start([s](AILineStream::Sink& sink) {
            for (const auto& l : s.lines)
                sink.yield(l);
            if (s.error)
                std::rethrow_exception(s.error);
        });
    }

    // Only reports the flag; streamLines answers from its queue whatever the flag says.
    bool supportsStreaming() const override { return streaming_; }

    std::vector<AIHTTPRequest> requests() const
    {
        // Returns a copy made under the lock, so the caller can inspect it while requests are
        // still being recorded.
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    bool streaming_;
    mutable std::mutex mutex_;
    std::deque<AIHTTPResponse> responses_;
    std::deque<StreamScript> streams_;
    std::vector<AIHTTPRequest> requests_;
};

// Reads until the stream ends. If next() throws, the exception passes through and the events
// gathered so far are lost.
inline std::vector<AIStreamEvent> collectEvents(AIEventStream& s)
{
    std::vector<AIStreamEvent> out;
    while (auto e = s.next())
        out.push_back(*e);
    return out;
}

} // namespace norv::test
