// Benchmark: whole strataloom runs against a byte-copy baseline on generated SD-card folders.
//
// Every figure is a median of several runs, and the runs of all contenders alternate (in a new
// order each round), so that a busy neighbour on the machine slows all of them alike; ratios to
// the baseline measured in the same run are the figures to compare.
#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Another build of the program, timed in the same run beside the main one.
struct OtherBinary {
    std::string label;
    std::string path;
};

struct Options {
    std::string strataloom = "build/strataloom";
    std::vector<OtherBinary> compared;
    std::string makeSdcard = "build/make_sdcard";
    std::string dataDir = "build/bench-data";
    int runs = 5;
    std::vector<int> years = {1, 10};
};

struct Measurement {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long maxResidentKiB = 0;
    int exitCode = 0;
};

// The kinds of card a benchmark runs on: a console's in metric and in imperial units, a
// console's whose firmware changes in its sixth month (its later lines placed by name), and a
// Wi-Fi gateway's (main and AllSensors files) of the same days and channels, of the older
// firmware and of the newer one with its Timestamp column (left out of the AllSensors part).
enum class CardKind { metric, imperial, firmwareChange, gateway, gatewayTimestamp };

bool isGateway(CardKind kind) {
    return kind == CardKind::gateway || kind == CardKind::gatewayTimestamp;
}

struct Contender {
    std::string label;
    std::string folder;  // station folder it reads
    CardKind card = CardKind::metric;
    bool baseline = false;
    std::string binary;  // the program run; empty for a baseline
    std::vector<std::string> switches;
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long maxResidentKiB = 0;
    int failedExit = 0;  // a compared build that cannot run this card: its exit code
    // Timed into a folder that holds the files of the same run made just before (group
    // files, merged and WSWin files), which the timed run replaces.
    bool overEarlierRun = false;
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "strataloom_bench: %s\n", message.c_str());
    std::exit(1);
}

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs argv with its output thrown away; returns wall time and the child's peak memory.
Measurement runTimed(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::fflush(stdout);  // a child must not inherit and repeat unwritten output
    double start = now();
    pid_t child = fork();
    if (child < 0) fail("fork failed");
    if (child == 0) {
        // Every contender runs on one CPU: on this shared virtual machine a run that the
        // scheduler moved between CPUs took up to 60 % longer, which swamped the figures.
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        sched_setaffinity(0, sizeof one, &one);
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0) fail("wait4 failed");
    Measurement m;
    m.seconds = now() - start;
    m.maxResidentKiB = usage.ru_maxrss;
    m.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    m.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

void runOrFail(const std::vector<std::string>& argv) {
    Measurement m = runTimed(argv);
    if (m.exitCode != 0)
        fail("command failed: " + argv[0] + " " + (argv.size() > 1 ? argv[1] : ""));
}

bool isDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// Removes a file or a folder with its content; a missing path is no error.
void removeOrFail(const std::string& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) fail("cannot remove " + path + ": " + error.message());
}

// Makes a folder and its missing parents; an existing folder is no error.
void makeFolderOrFail(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error) fail("cannot create " + path + ": " + error.message());
}

// The peak-memory cell in MiB with three decimals, "-" for a baseline.
std::string peakMebibytes(const Contender& c) {
    if (c.baseline) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(c.maxResidentKiB) / 1024.0);
    return text;
}

double folderMegabytes(const std::string& folder) {
    double bytes = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) fail("cannot read " + folder);
    while (dirent* e = readdir(dir)) {
        struct stat s;
        std::string path = folder + "/" + e->d_name;
        if (stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode))
            bytes += static_cast<double>(s.st_size);
    }
    closedir(dir);
    return bytes / 1e6;
}

const char* kindName(CardKind kind) {
    switch (kind) {
        case CardKind::metric:
            return "metric";
        case CardKind::imperial:
            return "imperial";
        case CardKind::firmwareChange:
            return "firmware-change";
        case CardKind::gateway:
            return "gateway";
        case CardKind::gatewayTimestamp:
            return "gateway-timestamp";
    }
    return "";
}

// Makes a station folder once; later runs of the benchmark reuse it.
std::string ensureFolder(const Options& o, int years, CardKind kind) {
    std::string folder = o.dataDir + "/" + std::to_string(years) + "y-" + kindName(kind);
    if (isDirectory(folder)) return folder;
    std::string partial = folder + ".partial";
    removeOrFail(partial);
    std::vector<std::string> argv = {
        o.makeSdcard, partial,      "--seed", "1",
        "--start",    "2015-01-01", "--days", std::to_string(years * 365 + years / 4),
        "--channels", "3"};
    if (kind == CardKind::imperial) argv.push_back("--imperial");
    if (kind == CardKind::firmwareChange) {
        argv.push_back("--firmware-change");
        argv.push_back("2015-06");
    }
    if (isGateway(kind)) argv.push_back("--gateway");
    if (kind == CardKind::gatewayTimestamp) argv.push_back("--timestamp");
    std::fprintf(stderr, "making %s ...\n", folder.c_str());
    runOrFail(argv);
    if (rename(partial.c_str(), folder.c_str()) != 0) fail("cannot rename " + partial);
    return folder;
}

// The byte-copy baseline: the station files of each group into one file, then all those
// files into one output file -- two passes over the bytes, as a run makes. A gateway's
// card has two groups, its main files and its AllSensors files.
std::vector<std::string> baselineCommand(const std::string& folder, const std::string& work,
                                         CardKind kind) {
    std::string script = "set -e; cd '" + work + "'; f='" + folder + "';";
    if (isGateway(kind)) {
        script +=
            " cat \"$f\"/2?????[A-Z].csv > default.csv;"
            " cat \"$f\"/2?????Allsensors_?.csv > allsensors.csv;";
    } else {
        script +=
            " cat \"$f\"/2??????.CSV > default.csv;"
            " for n in 1 2 3 4 5 6 7 8; do ls \"$f\"/2???CH$n?.CSV >/dev/null 2>&1 &&"
            " cat \"$f\"/2???CH$n?.CSV > extraCH$n.csv || true; done;"
            " cat \"$f\"/2?????Sensor-?.CSV > special.csv;"
            " cat \"$f\"/2?????Sensor1-?.CSV > special1.csv;";
    }
    script += " cat *.csv > merged.out";
    return {"/bin/sh", "-c", script};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) fail("missing value after " + a);
            return argv[++i];
        };
        if (a == "--strataloom")
            o.strataloom = next();
        else if (a == "--make-sdcard")
            o.makeSdcard = next();
        else if (a == "--data")
            o.dataDir = next();
        else if (a == "--compare") {
            const std::string value = next();
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) fail("--compare wants LABEL=PATH");
            o.compared.push_back({value.substr(0, equals), value.substr(equals + 1)});
        } else if (a == "--runs")
            o.runs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--years") {
            o.years.clear();
            std::string list = next();
            for (size_t at = 0; at < list.size();) {
                size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                o.years.push_back(std::atoi(list.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        } else {
            fail(
                "usage: strataloom_bench [--strataloom P] [--compare LABEL=P]... [--make-sdcard P] "
                "[--data DIR] [--runs N] [--years 1,10]");
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    Options o = parseOptions(argc, argv);
    makeFolderOrFail(o.dataDir);
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) fail("getcwd failed");
    auto absolute = [&](const std::string& p) {
        return p.empty() || p[0] == '/' ? p : std::string(cwd) + "/" + p;
    };
    o.strataloom = absolute(o.strataloom);
    for (OtherBinary& other : o.compared) other.path = absolute(other.path);
    o.makeSdcard = absolute(o.makeSdcard);
    o.dataDir = absolute(o.dataDir);

    // Wall time is what a user waits for; CPU time (user and system) is what the program
    // itself spends, and it varies far less on a busy machine when two builds are compared.
    std::printf("%-5s %-52s %9s %13s %8s %6s %7s %9s\n", "size", "run", "median s", "min-max s",
                "MB/s", "ratio", "cpu s", "peak MiB");
    for (int years : o.years) {
        std::string work = o.dataDir + "/work";
        // Per folder: the baseline, then each build without switches and with the WSWin file,
        // the Excel form and the empty-marker rule.
        std::vector<Contender> contenders;
        for (CardKind card : {CardKind::metric, CardKind::imperial, CardKind::firmwareChange,
                              CardKind::gateway, CardKind::gatewayTimestamp}) {
            const std::string folder = ensureFolder(o, years, card);
            const std::string kind = std::string(" (") + kindName(card) + ")";
            contenders.push_back(
                {"baseline: cat twice" + kind, folder, card, true, "", {}, {}, {}, 0});
            for (const std::vector<std::string>& switches :
                 {std::vector<std::string>{},
                  std::vector<std::string>{"-wswin", "-csv", "-empty"}}) {
                std::string label = "strataloom";
                for (const std::string& s : switches) label += " " + s;
                contenders.push_back(
                    {label + kind, folder, card, false, o.strataloom, switches, {}, {}, 0});
                for (const OtherBinary& other : o.compared) {
                    contenders.push_back({label + kind + " [" + other.label + "]",
                                          folder,
                                          card,
                                          false,
                                          other.path,
                                          switches,
                                          {},
                                          {},
                                          0});
                }
            }
            // A run again into the folder of an earlier one, as a station owner runs it
            // month after month: it replaces every file that the earlier run wrote.
            if (card == CardKind::metric) {
                Contender again;
                again.label = "strataloom -wswin -csv -empty, again" + kind;
                again.folder = folder;
                again.card = card;
                again.binary = o.strataloom;
                again.switches = {"-wswin", "-csv", "-empty"};
                again.overEarlierRun = true;
                contenders.push_back(again);
                for (const OtherBinary& other : o.compared) {
                    Contender otherAgain = again;
                    otherAgain.label += " [" + other.label + "]";
                    otherAgain.binary = other.path;
                    contenders.push_back(otherAgain);
                }
            }
        }
        // Each round runs the contenders in another order: a run right after a baseline pays
        // for the kernel's work on the baseline's output (on the 10-year folders a build
        // measured there took a quarter longer than the same build measured elsewhere), so
        // the place after it goes round at random and the medians stay fair.
        std::vector<std::size_t> order(contenders.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::mt19937 shuffler(static_cast<unsigned>(years));
        for (int run = 0; run < o.runs; ++run) {
            std::shuffle(order.begin(), order.end(), shuffler);
            for (std::size_t index : order) {
                Contender& c = contenders[index];
                if (c.failedExit != 0) continue;
                removeOrFail(work);
                makeFolderOrFail(work);
                std::vector<std::string> argv;
                if (c.baseline) {
                    argv = baselineCommand(c.folder, work, c.card);
                } else {
                    argv = {c.binary, c.folder, work + "/merged.csv"};
                    argv.insert(argv.end(), c.switches.begin(), c.switches.end());
                }
                // The earlier run, untimed; a failure shows in the timed run.
                if (c.overEarlierRun) runTimed(argv);
                // Every run starts without dirty pages of earlier runs, so that no run pays
                // for writing back another one's output.
                runOrFail({"/bin/sync"});
                Measurement m = runTimed(argv);
                // An older build compared may not know this kind of card (gateway cards came
                // later): its row says so, and the benchmark goes on.
                if (m.exitCode != 0 && c.binary != o.strataloom && !c.baseline) {
                    c.failedExit = m.exitCode;
                    continue;
                }
                if (m.exitCode != 0) fail("run failed: " + c.label);
                c.seconds.push_back(m.seconds);
                c.cpuSeconds.push_back(m.cpuSeconds);
                c.maxResidentKiB = std::max(c.maxResidentKiB, m.maxResidentKiB);
            }
        }
        removeOrFail(work);
        for (const Contender& c : contenders) {
            if (c.failedExit != 0) {
                std::printf("%-5s %-52s failed: exit code %d\n",
                            (std::to_string(years) + "y").c_str(), c.label.c_str(), c.failedExit);
                continue;
            }
            double seconds = median(c.seconds);
            const Contender& base = *std::find_if(
                contenders.begin(), contenders.end(),
                [&](const Contender& b) { return b.baseline && b.folder == c.folder; });
            double megabytes = folderMegabytes(c.folder);
            std::string peak = peakMebibytes(c);
            char spread[40];
            std::snprintf(spread, sizeof spread, "%.3f-%.3f",
                          *std::min_element(c.seconds.begin(), c.seconds.end()),
                          *std::max_element(c.seconds.begin(), c.seconds.end()));
            std::printf("%-5s %-52s %9.3f %13s %8.1f %6.2f %7.3f %9s\n",
                        (std::to_string(years) + "y").c_str(), c.label.c_str(), seconds, spread,
                        megabytes / seconds, seconds / median(base.seconds), median(c.cpuSeconds),
                        peak.c_str());
        }
    }
    return 0;
}
