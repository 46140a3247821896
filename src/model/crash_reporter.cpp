#include "model/crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "model/session_recovery.h"
#include "model/telemetry.h"

namespace norv {

QString crashFileName(const QDateTime& time)
{
    return formatTimestamp(time).replace(u':', u'-') + QStringLiteral(".json");
}

QByteArray encodeCrashRecord(const CrashRecord& record)
{
    QJsonObject userInfo;
    bool allText = true;
    for (auto it = record.userInfo.cbegin(); it != record.userInfo.cend() && allText; ++it) {
        allText = it.value().metaType().id() == QMetaType::QString;
        userInfo.insert(it.key(), it.value().toString());
    }
    QJsonObject root;
    root.insert(QStringLiteral("callStack"), QJsonArray::fromStringList(record.callStack));
    root.insert(QStringLiteral("name"), record.name);
    root.insert(QStringLiteral("reason"), record.reason);
    root.insert(QStringLiteral("ts"), formatTimestamp(record.time));
    root.insert(QStringLiteral("userInfo"), allText ? userInfo : QJsonObject());
    // QJsonObject keeps its keys sorted, so the indented output is in key order.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void writeCrashRecord(const QString& supportFolder, const CrashRecord& record)
{
    if (supportFolder.isEmpty())
        return;
    const QString folder = QDir(supportFolder).filePath(QStringLiteral("crashes"));
    QDir().mkpath(folder); // a failure shows up in the write below
    const QString path = QDir(folder).filePath(crashFileName(record.time));
    writeFileAtomically(path, path + QStringLiteral(".tmp"), encodeCrashRecord(record));
}

// ---- Async-signal-safe formatting -------------------------------------------------------------

namespace crash_detail {

namespace {

// A bounded writer into a caller's buffer; once full it stays failed.
struct Out {
    char* buffer;
    std::size_t capacity;
    std::size_t length = 0;
    bool failed = false;

    void put(char c)
    {
        if (length >= capacity) {
            failed = true;
            return;
        }
        buffer[length++] = c;
    }
    void put(const char* text)
    {
        while (*text)
            put(*text++);
    }
    // A JSON string: quotes, backslashes and control characters escaped as QJsonDocument does.
    void string(const char* text)
    {
        static const char hex[] = "0123456789abcdef";
        put('"');
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            const unsigned char c = *p;
            switch (c) {
            case '"': put("\\\""); break;
            case '\\': put("\\\\"); break;
            case '\b': put("\\b"); break;
            case '\f': put("\\f"); break;
            case '\n': put("\\n"); break;
            case '\r': put("\\r"); break;
            case '\t': put("\\t"); break;
            default:
                if (c < 0x20) {
                    put("\\u00");
                    put(hex[c >> 4]);
                    put(hex[c & 0xf]);
                } else {
                    put(static_cast<char>(c));
                }
            }
        }
        put('"');
    }
    void address(const void* frame)
    {
        static const char hex[] = "0123456789abcdef";
        char digits[2 * sizeof(std::uintptr_t)];
        std::uintptr_t value = reinterpret_cast<std::uintptr_t>(frame);
        int n = 0;
        do {
            digits[n++] = hex[value & 0xf];
            value >>= 4;
        } while (value != 0);
        put("\"0x");
        while (n > 0)
            put(digits[--n]);
        put('"');
    }
};

void twoDigits(char* out, int value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

} // namespace

void formatUtcTimestamp(std::int64_t secondsSinceEpoch, char out[21])
{
    // Civil date from a day count (proleptic Gregorian calendar); gmtime is not
    // async-signal-safe.
    std::int64_t days = secondsSinceEpoch / 86400;
    std::int64_t secondOfDay = secondsSinceEpoch % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const int y = static_cast<int>(year % 10000 + 10000) % 10000; // four digits, as the record has
    twoDigits(out, y / 100);
    twoDigits(out + 2, y % 100);
    out[4] = '-';
    twoDigits(out + 5, month);
    out[7] = '-';
    twoDigits(out + 8, day);
    out[10] = 'T';
    twoDigits(out + 11, static_cast<int>(secondOfDay / 3600));
    out[13] = ':';
    twoDigits(out + 14, static_cast<int>(secondOfDay / 60 % 60));
    out[16] = ':';
    twoDigits(out + 17, static_cast<int>(secondOfDay % 60));
    out[19] = 'Z';
    out[20] = '\0';
}

std::size_t formatSignalRecord(char* buffer, std::size_t capacity, const char* name, const char* reason,
                               void* const* frames, int frameCount, const char* timestamp)
{
    // The same bytes QJsonDocument::Indented writes for this object.
    Out out{buffer, capacity};
    out.put("{\n    \"callStack\": [\n");
    for (int i = 0; i < frameCount; ++i) {
        out.put("        ");
        out.address(frames[i]);
        out.put(i + 1 < frameCount ? ",\n" : "\n");
    }
    out.put("    ],\n    \"name\": ");
    out.string(name);
    out.put(",\n    \"reason\": ");
    out.string(reason);
    out.put(",\n    \"ts\": ");
    out.string(timestamp);
    out.put(",\n    \"userInfo\": {\n    }\n}\n");
    return out.failed ? 0 : out.length;
}

} // namespace crash_detail

// ---- Handlers -----------------------------------------------------------------------------------

namespace {

struct FatalSignal {
    int number;
    const char* name;
    const char* reason;
};

constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "SIGSEGV", "Segmentation fault"},
    {SIGBUS, "SIGBUS", "Bus error"},
    {SIGFPE, "SIGFPE", "Floating-point exception"},
    {SIGILL, "SIGILL", "Illegal instruction"},
    {SIGABRT, "SIGABRT", "Aborted"},
};
constexpr int kFatalSignalCount = sizeof(kFatalSignals) / sizeof(kFatalSignals[0]);
constexpr int kMaxFrames = 128;

// Everything the handlers need, prepared by install(). Written once before the handlers go in.
struct CrashState {
    QString supportFolder;
    char crashFolder[4096] = {};  // "<support folder>/crashes", encoded for the file system
    char output[64 * 1024] = {};  // the signal handler's record
    struct sigaction previous[kFatalSignalCount] = {};
    std::terminate_handler previousTerminate = nullptr;
};

CrashState* gState = nullptr;
std::atomic<bool> gInstalled{false};
// Only the first fatal event of the process writes a record: the abort() that ends an
// uncaught exception must not replace that record with a bare SIGABRT one.
std::atomic<bool> gRecorded{false};

QString demangle(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                    std::free);
    return QString::fromUtf8(status == 0 && readable ? readable.get() : mangled);
}

QStringList currentCallStack()
{
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    QStringList stack;
    std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, count), std::free);
    for (int i = 0; i < count; ++i)
        stack.append(symbols ? QString::fromLocal8Bit(symbols.get()[i]) : QString::asprintf("%p", frames[i]));
    return stack;
}

[[noreturn]] void onTerminate()
{
    if (!gRecorded.exchange(true)) {
        CrashRecord record;
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                record.name = demangle(typeid(error).name());
                record.reason = QString::fromUtf8(error.what());
            } catch (...) {
                const std::type_info* type = abi::__cxa_current_exception_type();
                record.name = type ? demangle(type->name()) : QStringLiteral("unknown exception");
            }
        } else {
            record.name = QStringLiteral("std::terminate");
        }
        record.callStack = currentCallStack();
        record.time = QDateTime::currentDateTimeUtc();
        writeCrashRecord(gState->supportFolder, record);
    }
    // The runtime's own ending (the default handler reports the exception and aborts).
    if (gState->previousTerminate)
        gState->previousTerminate();
    std::abort();
}

// Appends `text` to `path` at `length`; false when it does not fit.
bool appendPath(char* path, std::size_t& length, std::size_t capacity, const char* text)
{
    const std::size_t n = std::strlen(text);
    if (length + n + 1 > capacity)
        return false;
    std::memcpy(path + length, text, n + 1);
    length += n;
    return true;
}

// Only async-signal-safe calls from here on: clock_gettime, mkdir, open, write, fsync,
// close, rename, sigaction, raise, and backtrace, whose one unsafe step (loading the
// unwinder) install() has already taken.
void writeSignalRecord(const FatalSignal& signal)
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char timestamp[21];
    crash_detail::formatUtcTimestamp(now.tv_sec, timestamp);

    // Make the folder and its parents (the support folder may not exist yet).
    char* folder = gState->crashFolder;
    for (char* p = folder + 1; *p; ++p) {
        if (*p == '/') {
            *p = '\0';
            ::mkdir(folder, 0755);
            *p = '/';
        }
    }
    ::mkdir(folder, 0755);

    char path[4200];
    char temp[4200];
    char fileName[32];
    std::memcpy(fileName, timestamp, sizeof timestamp);
    for (char* p = fileName; *p; ++p) {
        if (*p == ':')
            *p = '-';
    }
    std::size_t length = 0;
    path[0] = '\0';
    if (!appendPath(path, length, sizeof path, folder) || !appendPath(path, length, sizeof path, "/") ||
        !appendPath(path, length, sizeof path, fileName) || !appendPath(path, length, sizeof path, ".json"))
        return;
    std::memcpy(temp, path, length + 1);
    std::size_t tempLength = length;
    if (!appendPath(temp, tempLength, sizeof temp, ".tmp"))
        return;

    void* frames[kMaxFrames];
    const int frameCount = ::backtrace(frames, kMaxFrames);
    const std::size_t size = crash_detail::formatSignalRecord(gState->output, sizeof gState->output, signal.name,
                                                              signal.reason, frames, frameCount, timestamp);
    if (size == 0)
        return;

    const int fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, gState->output + written, size - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    const bool complete = written == size && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || ::rename(temp, path) != 0)
        ::unlink(temp);
}

void onFatalSignal(int number)
{
    const int savedErrno = errno;
    int index = 0;
    while (index < kFatalSignalCount && kFatalSignals[index].number != number)
        ++index;
    if (index == kFatalSignalCount)
        return;
    if (!gRecorded.exchange(true))
        writeSignalRecord(kFatalSignals[index]);
    // Hand the signal to whoever had it before (normally the default action, which ends the
    // process); it is blocked here and arrives once this handler returns.
    ::sigaction(number, &gState->previous[index], nullptr);
    errno = savedErrno;
    ::raise(number);
}

} // namespace

namespace CrashHandler {

bool install(const UserDefaults& defaults, const QString& supportFolder)
{
    if (!TelemetrySettings::crashReportsEnabled(defaults) || supportFolder.isEmpty())
        return false;
    const QByteArray crashFolder = QFile::encodeName(QDir(supportFolder).absoluteFilePath(QStringLiteral("crashes")));
    if (crashFolder.size() + 1 > static_cast<qsizetype>(sizeof(CrashState::crashFolder)))
        return false;
    if (gInstalled.exchange(true))
        return false;

    // Lives until the process ends: the handlers may run during static destruction.
    gState = new CrashState;
    gState->supportFolder = supportFolder;
    std::memcpy(gState->crashFolder, crashFolder.constData(), static_cast<std::size_t>(crashFolder.size()) + 1);

    // backtrace() loads the unwinder on its first call, which allocates: do that now.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    // A stack overflow leaves no stack to run a handler on: give the main thread a spare one.
    static constexpr std::size_t kAltStackSize = 64 * 1024;
    stack_t altStack{};
    altStack.ss_sp = std::malloc(kAltStackSize);
    altStack.ss_size = kAltStackSize;
    if (altStack.ss_sp)
        ::sigaltstack(&altStack, nullptr);

    gState->previousTerminate = std::set_terminate(onTerminate);
    for (int i = 0; i < kFatalSignalCount; ++i) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        ::sigaction(kFatalSignals[i].number, &action, &gState->previous[i]);
    }
    return true;
}

} // namespace CrashHandler

} // namespace norv
