/*
 * Runs each dialog as a child process and turns its exit status into the answer. ask and message
 * build a request and block in run, which picks a program, starts it, waits for its end and reads
 * the status. close_all may come from another thread meanwhile and signals the process group
 * recorded in `open_`; the lock guards that field and `closed_`. The wait itself happens outside
 * the lock, so close_all can get in while a dialog is open.
 */
#include "host/dialog_runner.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "host/native_dialogs.hpp"

extern char** environ;

namespace host {

namespace {

// The kind stays with the path because it decides both the arguments and which exit statuses count
// as an answer.
struct found_program {
    dialog_program kind;
    std::filesystem::path path;
};

std::optional<std::filesystem::path> find_on_path(const std::string& folders,
                                                  const std::string& name) {
    std::size_t start = 0;
    // For "/a:/b" the pieces end at 2 and 5, and start becomes 3, then 6, which ends the loop. The
    // min turns "no more colons" into the end of the string.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) {
            continue;  // never the current folder
        }
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // With an error code, a missing or unreadable folder counts as no match instead of
        // throwing.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Starts `program` with `arguments` in a process group of its own, with the signals as a fresh
// program has them; returns its id.
pid_t spawn_group(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string name = program.filename().string();
    argv.push_back(name.data());
    // posix_spawn wants writable char pointers, so the arguments are copied. The copies must not
    // be resized once their pointers are taken, and must live until the call returns.
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigfillset(&defaults);
    // A new program inherits blocked and ignored signals. Without this mask and the defaults
    // below, a SIGTERM blocked or ignored here might not end the dialog.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // Group 0 makes the child's own id the group id, so the id returned here is enough for
    // close_all to signal the group.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int failed =
        ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        // posix_spawn returns its error number, so errno is not consulted.
        throw std::system_error(failed, std::generic_category(),
                                "cannot start " + program.string());
    }
    return child;
}

}  // namespace

dialog_runner::dialog_runner(std::filesystem::path own_program,
                             std::optional<std::string> search_path)
    : own_program_(std::move(own_program)), search_path_(std::move(search_path)) {}

dialog_runner::~dialog_runner() {
    close_all();
}

bool dialog_runner::ask(const nlohmann::json& args) {
    // Any other accepted status, such as kdialog's 2, is a plain false; failures have already
    // thrown in run.
    return run(dialog_request::from_service(args, true)) == native_dialogs::CONFIRMED;
}

void dialog_runner::message(const nlohmann::json& args) {
    run(dialog_request::from_service(args, false));
}

void dialog_runner::close_all() {
    const std::lock_guard<std::mutex> hold(lock_);
    closed_ = true;
    // The negative id addresses the whole group, so helpers the dialog program started within it
    // get the signal too.
    if (open_) {
        ::kill(-*open_, SIGTERM);
    }
}

int dialog_runner::run(const dialog_request& request) {
    const char* path_variable = std::getenv("PATH");
    // A given search path replaces PATH even when it is empty. With neither, no folder is searched
    // and only the own box is left.
    const std::string folders = search_path_ ? *search_path_ : path_variable ? path_variable : "";
    // The own box is the starting choice, replaced if a desktop program is found; an empty own
    // path matters only when none is.
    found_program program{dialog_program::own_box, own_program_};
    if (const auto zenity = find_on_path(folders, "zenity")) {
        program = {dialog_program::zenity, *zenity};
    } else if (const auto kdialog = find_on_path(folders, "kdialog")) {
        program = {dialog_program::kdialog, *kdialog};
    } else if (own_program_.empty()) {
        throw std::runtime_error("there is no program to show a dialog with");
    }

    pid_t child = 0;
    {
        // The checks, the start and the recording share one lock. Otherwise two workers could both
        // find no dialog open, or close_all could run between start and recording and miss the
        // child. If the start throws, `open_` stays empty and a later dialog can still open.
        const std::lock_guard<std::mutex> hold(lock_);
        if (closed_) {
            throw std::runtime_error("the game is closing");
        }
        if (open_) {
            throw std::runtime_error("another dialog is open");
        }
        child = spawn_group(program.path, dialog_arguments(program.kind, request));
        open_ = child;
    }
    // Waits without reaping, so that the group id stays the dialog's until it is forgotten.
    siginfo_t ended{};
    while (::waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    {
        const std::lock_guard<std::mutex> hold(lock_);
        open_.reset();
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal, such as the SIGTERM from close_all, has no exit status to read.
    if (!WIFEXITED(status)) {
        throw std::runtime_error("the dialog was closed without an answer");
    }
    const int code = WEXITSTATUS(status);
    // zenity and the own box answer 0 or 1; kdialog also 2 when closed without a button.
    const bool answered = code == native_dialogs::CONFIRMED || code == native_dialogs::CANCELLED ||
                          (program.kind == dialog_program::kdialog && code == 2);
    if (!answered) {
        throw std::runtime_error(program.path.filename().string() +
                                 " could not show the dialog (status " + std::to_string(code) +
                                 ")");
    }
    return code;
}

}  // namespace host
