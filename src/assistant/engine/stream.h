#pragma once
// AIAsyncStream: a stream of values fed by its own producer thread into an unbounded buffer,
// so the producer never waits for the consumer. The stream ends normally or with an error.
// Cancelling or destroying the stream requests the producer to stop and waits for it; what the
// producer would still yield afterwards is dropped.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <utility>

namespace norv {

// The consumer stopped waiting for a stream through its own stop token.
class AIStreamCancelled : public std::runtime_error {
public:
    AIStreamCancelled() : std::runtime_error("cancelled") {}
};

template <class T>
class AIAsyncStream {
    struct State {
        std::mutex mutex;
        std::condition_variable_any ready;
        std::deque<T> buffer;
        bool ended = false;
        std::exception_ptr error;
    };

public:
    // What a producer writes into.
    class Sink {
    public:
        // Appends a value; false once the consumer has gone (the value is dropped).
        bool yield(T value)
        {
            if (stop_.stop_requested())
                return false;
            {
                std::lock_guard lock(state_->mutex);
                state_->buffer.push_back(std::move(value));
            }
            state_->ready.notify_all();
            return true;
        }
        // Stopped when the consumer cancels or drops the stream.
        std::stop_token stopToken() const { return stop_; }

    private:
        friend class AIAsyncStream;
        Sink(std::shared_ptr<State> s, std::stop_token t) : state_(std::move(s)), stop_(std::move(t)) {}
        std::shared_ptr<State> state_;
        std::stop_token stop_;
    };

    // The producer runs on its own thread; returning ends the stream, throwing fails it.
    using Producer = std::function<void(Sink&)>;

    // Starts the producer at once.
    static AIAsyncStream start(Producer producer)
    {
        AIAsyncStream s;
        auto state = s.state_;
        s.thread_ = std::jthread([state, producer = std::move(producer)](std::stop_token stop) {
            Sink sink(state, stop);
            std::exception_ptr error;
            try {
                producer(sink);
            } catch (...) {
                error = std::current_exception();
            }
            {
                std::lock_guard lock(state->mutex);
                state->ended = true;
                state->error = error;
            }
            state->ready.notify_all();
        });
        return s;
    }

    // A stream that yields nothing and ends at once with `error`.
    static AIAsyncStream failed(std::exception_ptr error)
    {
        AIAsyncStream s;
        s.state_->ended = true;
        s.state_->error = std::move(error);
        return s;
    }

    AIAsyncStream(AIAsyncStream&&) noexcept = default;
    AIAsyncStream& operator=(AIAsyncStream&& other) noexcept
    {
        if (this != &other) {
            cancel();
            state_ = std::move(other.state_);
            thread_ = std::move(other.thread_);
        }
        return *this;
    }
    ~AIAsyncStream() { cancel(); }

    // Waits for the next value; nothing when the stream ended normally; rethrows the error of a
    // failed stream. A stop of `consumerStop` cancels the stream and throws AIStreamCancelled.
    std::optional<T> next(std::stop_token consumerStop = {})
    {
        if (!state_)
            return std::nullopt;
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, consumerStop, [&] { return !state_->buffer.empty() || state_->ended; });
        if (state_->buffer.empty() && !state_->ended) {
            lock.unlock();
            cancel();
            throw AIStreamCancelled();
        }
        if (!state_->buffer.empty()) {
            T value = std::move(state_->buffer.front());
            state_->buffer.pop_front();
            return value;
        }
        if (state_->error)
            std::rethrow_exception(state_->error);
        return std::nullopt;
    }

    // Stops the producer and waits for its thread; later calls of next() give nothing.
    void cancel()
    {
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
        if (state_) {
            std::lock_guard lock(state_->mutex);
            state_->buffer.clear();
            state_->ended = true;
            state_->error = nullptr;
        }
    }

private:
    AIAsyncStream() : state_(std::make_shared<State>()) {}
    std::shared_ptr<State> state_;
    std::jthread thread_;
};

// Sleeps for `duration` unless `stop` is requested first; false when it was.
template <class Duration>
bool sleepUnlessStopped(Duration duration, std::stop_token stop)
{
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    cv.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

} // namespace norv
