#include "base/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace norv {

namespace {

namespace fs = std::filesystem;

// `absolute` (a path as the process sees it) under `root`.
fs::path under(const fs::path& root, const std::string& absolute)
{
    return root / fs::path(absolute).relative_path();
}

std::optional<std::string> firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line))
        return std::nullopt;
    return line;
}

// A count of microseconds, or nothing ("max", "-1", anything else).
std::optional<double> microseconds(const std::string& text)
{
    if (text.empty() || text[0] == '-' || text == "max")
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || value == 0)
        return std::nullopt;
    return double(value);
}

struct Mount {
    std::string root;        // the part of the hierarchy it shows
    std::string point;       // where it is mounted
    std::string type;        // cgroup2 or cgroup
    std::string superOptions; // for cgroup, its controllers among them
};

std::vector<Mount> cgroupMounts(const fs::path& root)
{
    std::vector<Mount> mounts;
    std::ifstream in(under(root, "/proc/self/mountinfo"));
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root point options [optional fields…] - type source super-options
        std::istringstream fields(line);
        std::string id, parent, device, mountRoot, point, field;
        fields >> id >> parent >> device >> mountRoot >> point;
        while (fields >> field && field != "-") {
        }
        Mount mount{mountRoot, point, {}, {}};
        std::string source;
        fields >> mount.type >> source >> mount.superOptions;
        if (mount.type == "cgroup2" || mount.type == "cgroup")
            mounts.push_back(std::move(mount));
    }
    return mounts;
}

bool hasController(const std::string& options, const std::string& controller)
{
    std::istringstream list(options);
    std::string option;
    while (std::getline(list, option, ','))
        if (option == controller)
            return true;
    return false;
}

// The smallest quota of the group at `path` (within `mount`) and its ancestors, read by `quotaOf`.
template <typename QuotaOf>
std::optional<double> smallestUpwards(const fs::path& root, const Mount& mount, std::string path, QuotaOf quotaOf)
{
    // The group's path is in the hierarchy; the mount shows it from its own root down.
    if (mount.root != "/" && path.rfind(mount.root, 0) == 0)
        path = path.substr(mount.root.size());
    std::optional<double> smallest;
    fs::path group = fs::path(path).lexically_normal();
    while (true) {
        const fs::path folder = under(root, mount.point) / group.relative_path();
        if (const std::optional<double> quota = quotaOf(folder))
            smallest = smallest ? std::min(*smallest, *quota) : *quota;
        if (!group.has_relative_path())
            break;
        group = group.parent_path();
    }
    return smallest;
}

std::optional<double> unifiedQuota(const fs::path& folder)
{
    // "max 100000" or "200000 100000": quota and period, in microseconds.
    const std::optional<std::string> line = firstLine(folder / "cpu.max");
    if (!line)
        return std::nullopt;
    std::istringstream fields(*line);
    std::string quota, period;
    fields >> quota >> period;
    const std::optional<double> q = microseconds(quota), p = microseconds(period);
    return q && p ? std::optional(*q / *p) : std::nullopt;
}

std::optional<double> firstHierarchyQuota(const fs::path& folder)
{
    const std::optional<std::string> quota = firstLine(folder / "cpu.cfs_quota_us");
    const std::optional<std::string> period = firstLine(folder / "cpu.cfs_period_us");
    if (!quota || !period)
        return std::nullopt;
    const std::optional<double> q = microseconds(*quota), p = microseconds(*period);
    return q && p ? std::optional(*q / *p) : std::nullopt;
}

int affinityCount()
{
    // Sized for machines of more processors than a cpu_set_t holds.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set)
            break;
        const std::size_t size = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(size, set);
        if (::sched_getaffinity(0, size, set) == 0) {
            const int count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
            return count;
        }
        CPU_FREE(set);
        if (errno != EINVAL)
            break;
    }
    return static_cast<int>(std::thread::hardware_concurrency());
}

} // namespace

std::optional<double> cgroupCpuQuota(const fs::path& root)
{
    std::ifstream in(under(root, "/proc/self/cgroup"));
    if (!in)
        return std::nullopt;
    const std::vector<Mount> mounts = cgroupMounts(root);
    std::optional<double> smallest;
    const auto take = [&smallest](std::optional<double> quota) {
        if (quota)
            smallest = smallest ? std::min(*smallest, *quota) : *quota;
    };
    std::string line;
    while (std::getline(in, line)) {
        // hierarchy-id:controllers:path ("0::path" for the unified hierarchy)
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string id = line.substr(0, first);
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        for (const Mount& mount : mounts) {
            if (id == "0" && controllers.empty() && mount.type == "cgroup2")
                take(smallestUpwards(root, mount, path, unifiedQuota));
            else if (mount.type == "cgroup" && hasController(controllers, "cpu") && hasController(mount.superOptions, "cpu"))
                take(smallestUpwards(root, mount, path, firstHierarchyQuota));
        }
    }
    return smallest;
}

int usableCpuCount()
{
    // The quota is read once: it is the container's, set before the process starts.
    static const std::optional<double> quota = cgroupCpuQuota();
    int count = affinityCount();
    if (quota)
        count = std::min(count, static_cast<int>(std::ceil(*quota)));
    return std::max(count, 1);
}

} // namespace norv
