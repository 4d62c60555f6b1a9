// The bench's measuring tool. Every request of the product is a new process, so the runner
// starts a CGI program the way a web server does (CGI environment, body on a pipe, answer read
// from a pipe) many times, and reports per case the medians of:
//   wall   from the spawn to the reaped exit, as the web server waits for it;
//   CPU    user + system time of the child (wait4), the whole process with loader and exit;
//   first  from the spawn to the first answer byte, and "tail" from there to the exit;
//   RSS    peak resident memory of the program (VmHWM), read from /proc at its exit.
// Cases run interleaved (one run of each case in turn) so that drift of the machine spreads
// over all of them alike.
//
//   bench_runner cgi --cases FILE [--tsv OUT] [--md OUT] [--memory-md OUT] [--answers OUT]
//                    [--reference LABEL]... [--env K=V]...
//   bench_runner prepare-floor DB_PATH
//   bench_runner schema-size DB_PATH
//   bench_runner free-port
//   bench_runner wait-port PORT TIMEOUT_MS
//   bench_runner http-get PORT TARGET [COOKIE]
//
// A cases file has one case a line, fields separated by tabs:
//   label  runs  expected-text  program  method  path-info  content-type  [body  [env]]
// where env is space-separated K=V pairs that replace or add to the --env variables and the
// request's own CGI variables (a variant of the device root, a session cookie, another client
// address).
// A run that crashes, or whose answer lacks the expected text ("-" expects nothing), counts as
// failed and is left out of the figures.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
    std::string label;
    int runs = 0;
    std::string expect;
    std::string program;
    std::string method;
    std::string path_info;
    std::string content_type;
    std::string body;
    std::vector<std::string> env;
};

struct Sample {
    double wall_us = 0;
    double first_byte_us = 0;
    double cpu_us = 0;
    double page_faults = 0;  // minor faults: pages mapped in on first touch, mostly libraries
    bool ok = false;
};

// Resident memory of a program at its exit.
struct MemoryImage {
    long peak_kb = 0;           // VmHWM: the peak of the program's own pages
    long exit_kb = 0;           // VmRSS when it exits
    long private_dirty_kb = 0;  // pages only this process wrote: heap, stack, data, relocations
    std::map<std::string, long> rss_by_mapping;  // resident KiB per file, [heap], [stack], [anon]
};

struct CaseResult {
    std::vector<Sample> samples;
    int failures = 0;
    std::string first_answer;
    size_t answer_bytes = 0;
    std::vector<MemoryImage> memory;
};

struct Summary {
    int runs = 0;
    int failures = 0;
    double wall = 0, wall_p10 = 0, wall_p90 = 0;
    double cpu = 0, first_byte = 0, tail = 0, tail_p10 = 0;
    double rss = 0, rss_max = 0;
    double page_faults = 0;
    size_t bytes = 0;
};

// Runs discarded at the start of every case: page cache, loader cache and CPU frequency settle.
constexpr int kWarmupRuns = 5;
// Traced runs per case for the memory figures (they vary by a few pages only).
constexpr int kMemoryRuns = 3;

double now_us() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_runner: %s\n", what.c_str());
    std::exit(2);
}

std::vector<std::string> split_tabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

std::vector<Case> read_cases(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::vector<Case> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f = split_tabs(line);
        if (f.size() < 7)
            fail("case needs at least 7 tab-separated fields: " + line);
        Case c{f[0], std::atoi(f[1].c_str()),  f[2], f[3], f[4], f[5],
               f[6], f.size() > 7 ? f[7] : "", {}};
        std::istringstream pairs(f.size() > 8 ? f[8] : "");
        for (std::string pair; pairs >> pair;) c.env.push_back(pair);
        if (c.runs <= 0)
            fail("case needs a positive run count: " + line);
        if (c.body.size() > 60000)
            fail("body larger than a pipe buffer: " + c.label);
        cases.push_back(c);
    }
    if (cases.empty())
        fail("no cases in " + path);
    return cases;
}

// The pairs of `defaults` whose variable the case's env does not set, appended to env.
void add_unless_set(const Case& c, const std::vector<std::string>& defaults,
                    std::vector<std::string>& env) {
    for (const std::string& pair : defaults) {
        std::string name = pair.substr(0, pair.find('=') + 1);
        bool replaced = std::any_of(c.env.begin(), c.env.end(), [&](const std::string& own) {
            return own.compare(0, name.size(), name) == 0;
        });
        if (!replaced)
            env.push_back(pair);
    }
}

// The CGI/1.1 variables a web server sets for the request and the fixed ones given with --env
// (NVR_ROOT, PATH); a variable the case's env sets (a device root, a client address, a cookie)
// replaces either.
std::vector<std::string> cgi_environment(const Case& c, const std::vector<std::string>& fixed) {
    std::vector<std::string> env = c.env;
    add_unless_set(c, fixed, env);
    std::vector<std::string> request = {
        "GATEWAY_INTERFACE=CGI/1.1",
        "SERVER_PROTOCOL=HTTP/1.1",
        "SERVER_SOFTWARE=bench",
        "SERVER_NAME=127.0.0.1",
        "SERVER_PORT=80",
        "REMOTE_ADDR=127.0.0.1",
        "HTTP_HOST=127.0.0.1",
        "HTTP_COOKIE=userName=admin",
        "SCRIPT_NAME=/cgi-bin/nvr.cgi",
        "QUERY_STRING=",
        "REQUEST_METHOD=" + c.method,
        "PATH_INFO=" + c.path_info,
    };
    if (c.content_type != "-")
        request.push_back("CONTENT_TYPE=" + c.content_type);
    if (c.method == "POST")
        request.push_back("CONTENT_LENGTH=" + std::to_string(c.body.size()));
    add_unless_set(c, request, env);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

// The child's standard input, already holding the whole body and closed for writing (bodies
// are smaller than a pipe buffer), and the pipe its answer comes back on.
void open_request_pipes(const Case& c, int in[2], int out[2]) {
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        fail("pipe");
    if (!c.body.empty() &&
        write(in[1], c.body.data(), c.body.size()) != static_cast<ssize_t>(c.body.size()))
        fail("writing the body");
    close(in[1]);
}

// One request: body on a pipe as standard input, answer drained from a pipe, the child reaped
// with its resource usage.
Sample run_once(const Case& c, std::vector<char*>& envp, std::string* answer) {
    int in[2], out[2];
    open_request_pipes(c, in, out);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = c.program;
    char* argv[] = {program.data(), nullptr};

    Sample s;
    pid_t pid = 0;
    double start = now_us();
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0)
        fail("cannot start " + c.program + ": " + std::strerror(spawned));

    char buffer[65536];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail("reading the answer");
        }
        if (answer->empty())
            s.first_byte_us = now_us() - start;
        answer->append(buffer, got);
    }
    close(out[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            fail("wait4");
    }
    s.wall_us = now_us() - start;
    if (answer->empty())
        s.first_byte_us = s.wall_us;
    s.page_faults = usage.ru_minflt + usage.ru_majflt;
    s.cpu_us = usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
               usage.ru_stime.tv_usec;
    // The exit status is not judged: a CGI program's answer is what it wrote.
    s.ok = WIFEXITED(status) && (c.expect == "-" || answer->find(c.expect) != std::string::npos);
    return s;
}

std::string mapping_name(const std::string& path) {
    if (path.empty())
        return "[anon]";
    if (path[0] == '[')
        return path;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

long status_kb(const std::string& status, const char* key) {
    size_t at = status.find(key);
    return at == std::string::npos ? 0 : std::atol(status.c_str() + at + std::strlen(key));
}

void read_memory_image(pid_t pid, MemoryImage* image) {
    std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream status_file(proc + "/status");
    std::stringstream status;
    status << status_file.rdbuf();
    image->peak_kb = status_kb(status.str(), "VmHWM:");
    image->exit_kb = status_kb(status.str(), "VmRSS:");

    // smaps: a header line per mapping ("start-end perms offset dev inode [path]"), then
    // "Key: value kB" lines of which Rss is the resident part.
    std::ifstream smaps(proc + "/smaps");
    std::string line, current;
    while (std::getline(smaps, line)) {
        if (line.compare(0, 4, "Rss:") == 0) {
            image->rss_by_mapping[current] += std::atol(line.c_str() + 4);
            continue;
        }
        if (line.compare(0, 14, "Private_Dirty:") == 0) {
            image->private_dirty_kb += std::atol(line.c_str() + 14);
            continue;
        }
        size_t dash = line.find('-');
        size_t space = line.find(' ');
        if (dash == std::string::npos || space == std::string::npos || dash > space)
            continue;
        if (line.find(':') < space)
            continue;  // a "Key: value" line, not a header
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, path);
        current = mapping_name(path);
    }
}

void drain(int fd, std::string* answer) {
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) answer->append(buffer, got);
}

// wait4's ru_maxrss cannot give a small program's peak: a spawned child's counter starts from
// the runner's own pages (shared or copied until exec). So the program runs under ptrace, is
// stopped at its exit while its memory still exists, and /proc tells its peak and its mappings.
MemoryImage measure_memory(const Case& c, std::vector<char*>& envp) {
    int in[2], out[2];
    open_request_pipes(c, in, out);
    std::string program = c.program;
    char* argv[] = {program.data(), nullptr};

    pid_t pid = fork();
    if (pid < 0)
        fail("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 2);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execve(program.c_str(), argv, envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);

    MemoryImage image;
    std::string answer;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status))
        fail("cannot trace " + program);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (true) {
        pollfd ready{out[0], POLLIN, 0};
        poll(&ready, 1, 2);
        drain(out[0], &answer);
        pid_t waited = waitpid(pid, &status, WNOHANG);
        if (waited == 0)
            continue;
        if (waited < 0 || WIFEXITED(status) || WIFSIGNALED(status))
            break;
        int signal = WSTOPSIG(status);
        if (signal == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXIT) {
            read_memory_image(pid, &image);
            signal = 0;
        } else if (signal == SIGTRAP) {
            signal = 0;
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
    fcntl(out[0], F_SETFL, 0);
    drain(out[0], &answer);
    close(out[0]);
    return image;
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    double position = fraction * (values.size() - 1);
    size_t low = static_cast<size_t>(position);
    size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (position - low);
}

Summary summarize(const CaseResult& r) {
    std::vector<double> wall, cpu, first, tail, rss, faults;
    for (const MemoryImage& image : r.memory) rss.push_back(image.peak_kb);
    for (const Sample& s : r.samples) {
        if (!s.ok)
            continue;
        wall.push_back(s.wall_us);
        cpu.push_back(s.cpu_us);
        first.push_back(s.first_byte_us);
        tail.push_back(s.wall_us - s.first_byte_us);
        faults.push_back(s.page_faults);
    }
    Summary m;
    m.runs = static_cast<int>(wall.size());
    m.failures = r.failures;
    m.wall = percentile(wall, 0.5);
    m.wall_p10 = percentile(wall, 0.1);
    m.wall_p90 = percentile(wall, 0.9);
    m.cpu = percentile(cpu, 0.5);
    m.first_byte = percentile(first, 0.5);
    m.tail = percentile(tail, 0.5);
    m.tail_p10 = percentile(tail, 0.1);
    m.rss = percentile(rss, 0.5);
    m.page_faults = percentile(faults, 0.5);
    m.rss_max = rss.empty() ? 0 : *std::max_element(rss.begin(), rss.end());
    m.bytes = r.answer_bytes;
    return m;
}

std::string printable(const std::string& answer, size_t limit) {
    std::string text;
    for (char ch : answer.substr(0, limit)) {
        if (ch == '\r')
            text += "\\r";
        else if (ch == '\n')
            text += "\\n";
        else if (ch == '|')
            text += "\\|";
        else
            text += ch;
    }
    if (answer.size() > limit)
        text += "...";
    return text;
}

std::string ms(double us) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", us / 1000);
    return text;
}

std::string ratio(double value, double reference) {
    if (reference <= 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f×", value / reference);
    return text;
}

void write_tsv(const std::string& path, const std::vector<Case>& cases,
               const std::vector<Summary>& sums) {
    std::ofstream out(path);
    out << "label\truns\tfailures\twall_us\twall_p10_us\twall_p90_us\tcpu_us\tfirst_byte_us"
           "\ttail_us\ttail_p10_us\trss_kb\trss_max_kb\tpage_faults\tanswer_bytes\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Summary& m = sums[i];
        out << cases[i].label << '\t' << m.runs << '\t' << m.failures << '\t' << m.wall << '\t'
            << m.wall_p10 << '\t' << m.wall_p90 << '\t' << m.cpu << '\t' << m.first_byte << '\t'
            << m.tail << '\t' << m.tail_p10 << '\t' << m.rss << '\t' << m.rss_max << '\t'
            << m.page_faults << '\t' << m.bytes << '\n';
    }
}

const Summary* summary_of(const std::vector<Case>& cases, const std::vector<Summary>& sums,
                          const std::string& label) {
    for (size_t i = 0; i < cases.size(); ++i)
        if (cases[i].label == label)
            return &sums[i];
    return nullptr;
}

// The first reference gives the wall and CPU ratios; each further one a CPU ratio of its own
// ("CPU vs static floor").
void write_markdown(const std::string& path, const std::vector<Case>& cases,
                    const std::vector<Summary>& sums, const std::vector<std::string>& references) {
    const Summary* ref = references.empty() ? nullptr : summary_of(cases, sums, references[0]);
    std::vector<const Summary*> more;
    std::string more_head, more_rule;
    for (size_t r = 1; r < references.size(); ++r) {
        more.push_back(summary_of(cases, sums, references[r]));
        more_head += " CPU vs " + references[r] + " |";
        more_rule += "---:|";
    }
    std::ofstream out(path);
    out << "| request | wall ms | wall vs floor | CPU ms | CPU vs floor |" << more_head
        << " first byte ms | after answer ms | peak RSS KiB | page faults | answer bytes | runs "
           "(failed) |\n"
        << "|---|---:|---:|---:|---:|" << more_rule << "---:|---:|---:|---:|---:|---:|\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        const Summary& m = sums[i];
        out << "| " << cases[i].label << " | " << ms(m.wall) << " (" << ms(m.wall_p10) << "–"
            << ms(m.wall_p90) << ") | " << (ref ? ratio(m.wall, ref->wall) : "-") << " | "
            << ms(m.cpu) << " | " << (ref ? ratio(m.cpu, ref->cpu) : "-") << " | ";
        for (const Summary* other : more) out << (other ? ratio(m.cpu, other->cpu) : "-") << " | ";
        out << ms(m.first_byte) << " | " << ms(m.tail) << " | " << static_cast<long>(m.rss) << " | "
            << static_cast<long>(m.page_faults) << " | " << m.bytes << " | " << m.runs << " ("
            << m.failures << ") |\n";
    }
}

// Per case: peak and exit RSS, and the mappings that hold most of it at the exit (of the last
// traced run).
void write_memory_markdown(const std::string& path, const std::vector<Case>& cases,
                           const std::vector<CaseResult>& results) {
    std::ofstream out(path);
    out << "| request | peak RSS KiB | RSS at exit KiB | private dirty at exit KiB | largest parts "
           "at "
           "exit (KiB) |\n"
        << "|---|---:|---:|---:|---|\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        if (results[i].memory.empty())
            continue;
        const MemoryImage& image = results[i].memory.back();
        std::vector<std::pair<long, std::string>> parts;
        for (const auto& [name, kb] : image.rss_by_mapping) parts.push_back({kb, name});
        std::sort(parts.rbegin(), parts.rend());
        std::string largest;
        for (size_t p = 0; p < parts.size() && p < 6; ++p)
            largest += (p ? ", " : "") + parts[p].second + " " + std::to_string(parts[p].first);
        out << "| " << cases[i].label << " | " << image.peak_kb << " | " << image.exit_kb << " | "
            << image.private_dirty_kb << " | " << largest << " |\n";
    }
}

int run_cgi(int argc, char** argv) {
    std::string cases_path, tsv_path, md_path, memory_md_path, answers_path;
    std::vector<std::string> references;
    std::vector<std::string> fixed_env;
    for (int i = 2; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc)
            fail("option without a value: " + option);
        std::string value = argv[++i];
        if (option == "--cases")
            cases_path = value;
        else if (option == "--tsv")
            tsv_path = value;
        else if (option == "--md")
            md_path = value;
        else if (option == "--memory-md")
            memory_md_path = value;
        else if (option == "--answers")
            answers_path = value;
        else if (option == "--reference")
            references.push_back(value);
        else if (option == "--env")
            fixed_env.push_back(value);
        else
            fail("unknown option " + option);
    }
    if (cases_path.empty())
        fail("cgi needs --cases");
    std::vector<Case> cases = read_cases(cases_path);

    std::vector<std::vector<std::string>> envs;
    std::vector<std::vector<char*>> envps;
    for (const Case& c : cases) envs.push_back(cgi_environment(c, fixed_env));
    for (auto& env : envs) envps.push_back(pointers(env));

    std::vector<CaseResult> results(cases.size());
    int most_runs = 0;
    for (const Case& c : cases) most_runs = std::max(most_runs, c.runs + kWarmupRuns);
    for (int round = 0; round < most_runs; ++round) {
        for (size_t i = 0; i < cases.size(); ++i) {
            if (round >= cases[i].runs + kWarmupRuns)
                continue;
            std::string answer;
            Sample s = run_once(cases[i], envps[i], &answer);
            if (round < kWarmupRuns) {
                if (round == 0) {
                    results[i].first_answer = answer;
                    results[i].answer_bytes = answer.size();
                }
                continue;
            }
            if (!s.ok)
                ++results[i].failures;
            results[i].samples.push_back(s);
        }
    }

    for (size_t i = 0; i < cases.size(); ++i)
        for (int run = 0; run < kMemoryRuns; ++run)
            results[i].memory.push_back(measure_memory(cases[i], envps[i]));

    std::vector<Summary> sums;
    for (const CaseResult& r : results) sums.push_back(summarize(r));
    if (!tsv_path.empty())
        write_tsv(tsv_path, cases, sums);
    if (!md_path.empty())
        write_markdown(md_path, cases, sums, references);
    if (!memory_md_path.empty())
        write_memory_markdown(memory_md_path, cases, results);
    if (!answers_path.empty()) {
        std::ofstream out(answers_path);
        for (size_t i = 0; i < cases.size(); ++i)
            out << cases[i].label << ": " << printable(results[i].first_answer, 400) << "\n";
    }
    int failed = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (sums[i].failures == 0)
            continue;
        ++failed;
        std::fprintf(stderr, "bench_runner: %s: %d of %d runs failed; first answer: %s\n",
                     cases[i].label.c_str(), sums[i].failures, cases[i].runs,
                     printable(results[i].first_answer, 200).c_str());
    }
    return failed == 0 ? 0 : 1;
}

// The floor CGI's database: one table, one row of time settings.
int prepare_floor(const char* path) {
    std::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path, &db) != SQLITE_OK)
        fail(std::string("cannot create ") + path);
    const char* sql =
        "CREATE TABLE time_settings(ntp_enable INTEGER, dst_enable INTEGER, time_zone TEXT,"
        " time_zone_name TEXT, ntp_server TEXT, sync_enable INTEGER, sync_interval INTEGER,"
        " sync_pc INTEGER);"
        "INSERT INTO time_settings VALUES(1, 0, 'GMT+08:00', 'Asia/Shanghai', 'pool.ntp.org',"
        " 1, 1440, 0);";
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail(error ? error : "sql");
    sqlite3_close(db);
    return 0;
}

// Every connection parses the whole schema before its first statement, so its size is a cost
// of every request: prints the number of tables, the bytes of their SQL text and the journal
// mode (a WAL file makes every new connection open, size and lock the shared-memory index).
int schema_size(const char* path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const char* sql =
        "SELECT count(*), coalesce(sum(length(sql)), 0) FROM sqlite_master WHERE type = 'table'";
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW)
        fail(std::string("cannot read the schema of ") + path);
    std::printf("%d %d ", sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1));
    sqlite3_finalize(stmt);
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW)
        fail(std::string("cannot read the journal mode of ") + path);
    std::printf("%s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return 0;
}

// A loopback port that nobody listens on now (the kernel's pick for an ephemeral bind).
int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        fail("cannot find a free port");
    std::printf("%d\n", ntohs(address.sin_port));
    close(fd);
    return 0;
}

// Waits until something accepts connections on the loopback port: 0, or 1 after the timeout.
int wait_port(int port, int timeout_ms) {
    double deadline = now_us() + timeout_ms * 1000.0;
    while (now_us() < deadline) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        close(fd);
        if (connected == 0)
            return 0;
        usleep(20000);
    }
    return 1;
}

// One HTTP/1.0 GET on the loopback port; prints the whole answer (status line, header, body).
// 0 when the status is 200.
int http_get(int port, const std::string& target, const std::string& cookie) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        fail("cannot connect to port " + std::to_string(port));
    std::string request = "GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!cookie.empty())
        request += "Cookie: " + cookie + "\r\n";
    request += "\r\n";
    if (write(fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
        fail("cannot send the request");
    std::string answer;
    drain(fd, &answer);
    close(fd);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::printf("\n");
    return answer.compare(0, 12, "HTTP/1.0 200") == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string command = argc > 1 ? argv[1] : "";
    if (command == "cgi")
        return run_cgi(argc, argv);
    if (command == "prepare-floor" && argc == 3)
        return prepare_floor(argv[2]);
    if (command == "schema-size" && argc == 3)
        return schema_size(argv[2]);
    if (command == "free-port")
        return free_port();
    if (command == "http-get" && (argc == 4 || argc == 5))
        return http_get(std::atoi(argv[2]), argv[3], argc == 5 ? argv[4] : "");
    if (command == "wait-port" && argc == 4)
        return wait_port(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: bench_runner cgi --cases FILE [--tsv OUT] [--md OUT] [--memory-md OUT]"
                 " [--answers OUT]"
                 " [--reference LABEL]... [--env K=V]...\n"
                 "       bench_runner prepare-floor DB_PATH\n"
                 "       bench_runner schema-size DB_PATH\n"
                 "       bench_runner free-port\n"
                 "       bench_runner wait-port PORT TIMEOUT_MS\n"
                 "       bench_runner http-get PORT TARGET\n");
    return 2;
}
