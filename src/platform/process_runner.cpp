/*
 * Runs a child process to completion while collecting its output, and finds the path of a helper
 * program to run. run_program forks, learns through a separate status pipe whether exec succeeded,
 * drains both output pipes together and only then reaps the child. The path search tries the
 * running executable's own folder first and then PATH. Failures come back as text made from the
 * system error.
 */
#include "platform/process_runner.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "core/error.h"
#include "core/unique_fd.h"

namespace mv::platform {
namespace {

using Fd = core::UniqueFd;

struct Pipe {
  Fd read;
  Fd write;
};

std::string errno_text(int err) { return core::io_error_text(std::error_code(err, std::generic_category())); }

// pipe2 sets close-on-exec in the same step that creates the pipe, so a fork on another thread
// cannot slip in between and inherit the ends across its exec.
std::expected<Pipe, std::string> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::unexpected(errno_text(errno));
  return Pipe{Fd(fds[0]), Fd(fds[1])};
}

}  // namespace

std::expected<ProcessOutcome, std::string> run_program(const std::filesystem::path& program,
                                                       const std::vector<std::string>& args) {
  auto in = make_pipe();
  if (!in) return std::unexpected(in.error());
  auto out = make_pipe();
  if (!out) return std::unexpected(out.error());
  auto err = make_pipe();
  if (!err) return std::unexpected(err.error());
  auto status = make_pipe();  // carries the errno of a failed exec
  if (!status) return std::unexpected(status.error());

  // Everything the child needs is prepared before fork: after it only async-signal-safe calls.
  std::string path = program.string();
  // Holds pointers into path and copies, so neither may change before execv. Two arguments need
  // four slots: the program path, both arguments and the closing null.
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(path.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid < 0) return std::unexpected(errno_text(errno));
  if (pid == 0) {
    // dup2 clears close-on-exec on the target descriptor only.
    if (::dup2(in->read.get(), 0) < 0 || ::dup2(out->write.get(), 1) < 0 || ::dup2(err->write.get(), 2) < 0) {
      // Saved first, because the write below may overwrite errno.
      int e = errno;
      (void)!::write(status->write.get(), &e, sizeof e);
      ::_exit(127);
    }
    ::umask(077);
    ::execv(path.c_str(), argv.data());
    int e = errno;
    (void)!::write(status->write.get(), &e, sizeof e);
    ::_exit(127);
  }

  // The parent must drop its copies of the child's ends. While it held a write end, the reads
  // below would never see end of stream.
  in->read.reset();
  out->write.reset();
  err->write.reset();
  status->write.reset();

  int exec_errno = 0;
  // Blocks until exec is decided. A successful exec closes the child's status end, so the read
  // returns 0; a failed one delivers a whole int holding its errno.
  ssize_t n;
  do {
    n = ::read(status->read.get(), &exec_errno, sizeof exec_errno);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof exec_errno)) {
    // The child has already given up, but it must still be reaped or it would remain as a zombie.
    int st = 0;
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(errno_text(exec_errno));
  }

  ProcessOutcome outcome;
  // Both streams are polled together. Reading one to its end first could block forever, with the
  // child stuck writing to the other full pipe.
  pollfd fds[2] = {{out->read.get(), POLLIN, 0}, {err->read.get(), POLLIN, 0}};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  int open_streams = 2;
  char buf[65536];
  while (open_streams > 0) {
    int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A finished stream has fd -1, which poll ignores. Any event counts, because a hang-up
      // without data must also reach read to be seen as end of stream.
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(got));
      } else if (got < 0 && errno == EINTR) {
        continue;
      } else {
        // End of stream, or a read error: what was read so far stays.
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }

  // Waiting comes after the draining: a child blocked on a full pipe would never exit.
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) break;
  }
  if (WIFEXITED(st)) outcome.exit_code = WEXITSTATUS(st);
  return outcome;
}

std::expected<std::filesystem::path, std::string> executable_folder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(core::io_error_text(ec));
  if (!self.has_parent_path()) return std::unexpected("the executable's path has no parent folder");
  return self.parent_path();
}

std::expected<std::filesystem::path, std::string> locate_program(const std::string& name) {
  auto folder = executable_folder();
  if (folder) {
    auto beside = *folder / name;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
  }
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    // Splits PATH at colons and skips empty entries: "/usr/bin::/bin" tries /usr/bin and then
    // /bin, never the current folder. The last entry has no colon and ends the loop.
    while (true) {
      auto colon = rest.find(':');
      std::string_view dir = rest.substr(0, colon);
      if (!dir.empty()) {
        auto candidate = std::filesystem::path(std::string(dir)) / name;
        struct stat sb {};
        // Directories can pass the X_OK test too, so the candidate must also be a regular file.
        if (::stat(candidate.c_str(), &sb) == 0 && S_ISREG(sb.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
          return candidate;
        }
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (folder) return *folder / name;
  return std::unexpected(folder.error());
}

}  // namespace mv::platform
