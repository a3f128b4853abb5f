// save_kill_test DRIVER [KILLS]: starts save_writer_driver on one data folder again and again,
// kills it with SIGKILL at a random moment of its saves, and checks the save file after
// every kill: it parses, and every key holds the same generation, which is either the last one
// whose save returned or the one that was being written. Never an empty, torn or mixed file,
// never a file set aside as unreadable, and at most one temporary file left behind, which the
// next start removes. Prints the count of kills; exits 1 at the first bad file.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

constexpr std::size_t KEY_COUNT = 8;
constexpr int DEFAULT_KILLS = 1000;
// The driver is killed after a number of saves have returned, drawn evenly from 0 to this, and
// then a time drawn evenly up to the longest wait: most of one save to a disk that flushes (10
// to 30 ms here), the time of sixty saves to a memory file system.
constexpr int MOST_SAVES_AWAITED = 1;
constexpr std::chrono::microseconds LONGEST_WAIT{10000};

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A running driver whose standard output comes through a pipe; its standard error goes to
// `log`, so that the stale files it reports removing do not flood the test's output.
class driver_process {
public:
    driver_process(const std::string& driver, const std::filesystem::path& data,
                   const std::filesystem::path& log) {
        int ends[2];
        if (::pipe(ends) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid = ::fork();
        if (pid < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid == 0) {
            const int error_log = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(ends[1], STDOUT_FILENO);
            ::dup2(error_log, STDERR_FILENO);
            ::close(ends[0]);
            ::close(ends[1]);
            ::execl(driver.c_str(), driver.c_str(), data.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        output = ends[0];
    }
    ~driver_process() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ::close(output);
    }
    driver_process(const driver_process&) = delete;
    driver_process& operator=(const driver_process&) = delete;

    // The next line of output, or nothing at its end.
    std::optional<std::string> next_line() {
        for (;;) {
            if (const std::size_t end = pending.find('\n'); end != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                return line;
            }
            char buffer[4096];
            const ssize_t count = ::read(output, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return std::nullopt;
            }
            pending.append(buffer, static_cast<std::size_t>(count));
        }
    }

    // Kills the driver and waits for it; throws when it had ended by itself.
    void kill() {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
            throw std::runtime_error("the driver ended by itself with status " +
                                     std::to_string(status));
        }
    }

private:
    pid_t pid = -1;
    int output = -1;
    std::string pending;
};

// The generation every key of the save file holds; 0 when there is no file yet.
std::int64_t stored_generation(const std::filesystem::path& file) {
    if (!std::filesystem::exists(file)) {
        return 0;
    }
    const std::string text = read_all(file);
    nlohmann::json content;
    try {
        content = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error("the save file is not JSON (" + std::string(error.what()) +
                                 "): '" + text + "'");
    }
    if (!content.is_object() || content.size() != KEY_COUNT) {
        throw std::runtime_error("the save file does not hold the " + std::to_string(KEY_COUNT) +
                                 " keys: '" + text + "'");
    }
    const nlohmann::json& first = content.begin().value();
    for (const auto& member : content.items()) {
        if (!member.value().is_number_integer() || member.value() != first) {
            throw std::runtime_error("the save file mixes generations: '" + text + "'");
        }
    }
    return first.get<std::int64_t>();
}

// Nothing but the save file and at most one temporary file of an interrupted write.
void check_folder(const std::filesystem::path& data) {
    int temporary = 0;
    for (const auto& entry : std::filesystem::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name == "save-data.json") {
            continue;
        }
        if (!name.starts_with(".save-data.json.") || ++temporary > 1) {
            throw std::runtime_error("unexpected file in the data folder: " + name);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc == 3 ? std::atoi(argv[2]) : DEFAULT_KILLS;
    if (argc < 2 || argc > 3 || kills < 1) {
        std::fputs("usage: save_kill_test DRIVER [KILLS]\n", stderr);
        return 2;
    }
    const std::string driver = argv[1];
    std::string work_pattern =
        (std::filesystem::temp_directory_path() / "korvan-kill-XXXXXX").string();
    if (::mkdtemp(work_pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path work = work_pattern;
    const std::filesystem::path data = work / "data";
    const std::filesystem::path log = work / "driver.log";
    std::filesystem::create_directory(data);
    const unsigned seed = std::random_device{}();
    std::mt19937 draws(seed);
    std::uniform_int_distribution<int> saves_awaited(0, MOST_SAVES_AWAITED);
    std::uniform_int_distribution<std::int64_t> wait(0, LONGEST_WAIT.count());
    std::int64_t previous = 0;
    std::int64_t saves = 0;
    int in_flight = 0;
    int status = 0;
    try {
        for (int kill = 1; kill <= kills; ++kill) {
            driver_process process(driver, data, log);
            if (process.next_line() != "ready") {
                throw std::runtime_error("the driver did not start: " + read_all(log));
            }
            std::int64_t completed = previous;
            for (int awaited = saves_awaited(draws); awaited > 0; --awaited) {
                const std::optional<std::string> line = process.next_line();
                if (!line) {
                    throw std::runtime_error("the driver stopped saving: " + read_all(log));
                }
                completed = std::stoll(*line);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(wait(draws)));
            process.kill();
            while (const std::optional<std::string> line = process.next_line()) {
                completed = std::stoll(*line);
            }
            const std::int64_t found = stored_generation(data / "save-data.json");
            if (found != completed && found != completed + 1) {
                throw std::runtime_error("kill " + std::to_string(kill) +
                                         ": the save file holds generation " +
                                         std::to_string(found) + " after generation " +
                                         std::to_string(completed) + " was saved");
            }
            check_folder(data);
            saves += completed - previous;
            in_flight += found == completed + 1 ? 1 : 0;
            previous = found;
        }
        std::printf(
            "save kill test: %d kills, %lld saves; %d kills found the save in flight "
            "already in place; seed %u\n",
            kills, static_cast<long long>(saves), in_flight, seed);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FAIL (seed %u): %s\n", seed, error.what());
        status = 1;
    }
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return status;
}
