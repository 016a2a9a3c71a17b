// Starting the web server from the command line, and ending it on SIGINT or SIGTERM.
#include "app/ServeCommand.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <thread>

#include "app/AuditTrail.h"
#include "app/Duration.h"
#include "app/Locations.h"
#include "app/Presets.h"
#include "app/ReportForm.h"
#include "app/ReportRuns.h"
#include "app/RunDatabase.h"
#include "app/UsageError.h"
#include "app/WebRequest.h"
#include "app/WebServer.h"
#include "nrw/DisplayText.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"

namespace nrw::app {
namespace {

// While it lives, SIGINT and SIGTERM stop the server instead of killing the process, so that
// the server cancels its runs and removes its files on the way out. The signals are blocked
// on every thread started after it, and taken by a thread of its own while it watches.
class ServerStopSignals {
 public:
  ServerStopSignals() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    // signalfd delivers only signals that are blocked; left unblocked, they would take their
    // ordinary action instead. The old mask is kept for the destructor.
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    // A failure here leaves -1 in the descriptor, which Watch turns into an exception.
    signalFd_ = signalfd(-1, &signals_, SFD_CLOEXEC);
    doneFd_ = eventfd(0, EFD_CLOEXEC);
  }
  // The order matters: the waiter is joined before the descriptors it polls are closed, and the
  // signal mask comes back last.
  ~ServerStopSignals() {
    EndWatch();
    if (signalFd_ >= 0)
      ::close(signalFd_);
    if (doneFd_ >= 0)
      ::close(doneFd_);
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  ServerStopSignals(const ServerStopSignals&) = delete;
  ServerStopSignals& operator=(const ServerStopSignals&) = delete;

  // Until EndWatch, a signal stops `server`.
  void Watch(WebServer& server) {
    if (signalFd_ < 0 || doneFd_ < 0)
      throw Exception(Tr("cannot watch for the signals that stop the server"));
    // The thread holds `this` and `server` by reference, so EndWatch must have joined it before
    // either one is destroyed.
    waiter_ = std::thread([this, &server] {
      pollfd watched[2] = {{signalFd_, POLLIN, 0}, {doneFd_, POLLIN, 0}};
      while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
      }
      signalfd_siginfo info{};
      // When only doneFd_ woke the poll, EndWatch was called without a signal and signal_ stays 0.
      // When both are readable the signal wins and is recorded.
      if ((watched[0].revents & POLLIN) == 0 ||
          ::read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info))
        return;
      signal_ = static_cast<int>(info.ssi_signo);
      // A stop that comes before the server listens finds nothing to stop: ask again until
      // it has stopped listening.
      pollfd done{doneFd_, POLLIN, 0};
      // Each poll waits up to 100 ms and returns 0 while EndWatch has not written, so Stop is
      // repeated about ten times a second. Nothing reads doneFd_, so once written it stays
      // readable and ends the loop.
      do {
        server.Stop();
      } while (::poll(&done, 1, 100) <= 0);
    });
  }
  // May be called twice: Serve calls it after Listen, and the destructor calls it again, which
  // finds nothing to join. When Listen throws, the destructor's call is the one that ends the
  // thread.
  void EndWatch() {
    if (!waiter_.joinable())
      return;
    // An eventfd takes exactly eight bytes, added to its counter; a nonzero counter makes it
    // readable.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(doneFd_, &one, sizeof one);
    waiter_.join();
  }

  // The signal that stopped the server; 0 for none.
  int Signal() const { return signal_; }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  int signalFd_ = -1;
  int doneFd_ = -1;
  // Written by the waiter thread and read by the one that calls Signal, hence atomic.
  std::atomic<int> signal_ = 0;
  std::thread waiter_;
};

}  // namespace

void ParseListenAddress(const std::string& text, std::string& host, int& port) {
  // The last colon parts host and port, so "[::1]:8080" gives "[::1]" and "8080". `host` and
  // `port` may already be changed when the error is raised.
  const size_t colon = text.rfind(':');
  const auto invalid = [&] {
    return UsageError(
        TrFormat("--listen: '{}' is not HOST:PORT (127.0.0.1:8080, [::1]:8080)", ShownValue(text)));
  };
  if (colon == std::string::npos || colon == 0)
    throw invalid();
  host = text.substr(0, colon);
  if (host.front() == '[') {
    // The size test refuses "[]", which has brackets but no address.
    if (host.back() != ']' || host.size() < 3)
      throw invalid();
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    // An IPv6 address needs its brackets: "::1:8080" would split into "::1" and 8080, but could as
    // well be an address without a port.
    throw invalid();
  }
  const std::string digits = text.substr(colon + 1);
  // from_chars stops at the first character that is no digit, so `end` must reach the end of the
  // text: "80x" is refused. It does accept a minus sign, hence the test for a negative port.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 0 ||
      port > 65535)
    throw invalid();
}

void Serve(const ServeOptions& options, std::ostream& out) {
  // The results of these first calls are dropped; they run here so that a setting they refuse ends
  // the command before an address is bound.
  CheckDatabase(options.database);
  CheckReportName(options.report);
  FindPlugin(options.report);
  FindReportDefinition(options.report);
  if (!options.locale.empty())
    ResolveLocale(options.locale);
  ResolveToday(options.today);
  if (options.maxRuns < 1)
    throw UsageError(Tr("--max-runs: at least 1"));
  if (options.jobs < 1)
    throw UsageError(Tr("--jobs: at least 1"));
  if (options.keepRuns < 1)
    throw UsageError(Tr("--keep-runs: at least 1"));

  WebServerSettings settings;
  ParseListenAddress(options.listen, settings.host, settings.port);
  settings.database = options.database;
  settings.report = options.report;
  settings.token = options.token;
  settings.maxRuns = options.maxRuns;
  settings.jobs = options.jobs;
  settings.keepRuns = options.keepRuns;
  settings.locale = options.locale;
  settings.today = options.today;
  settings.presetFolder = PresetStore::FromEnvironment().Folder();
  // An empty token passes, since it means none was given; whether one is made up is decided below.
  if (!settings.token.empty() && settings.token.size() < 16)
    throw UsageError(Tr("--token: at least 16 characters"));
  // Unequal emptiness means that just one of the two was given.
  if (options.tlsCertificate.empty() != options.tlsKey.empty())
    throw UsageError(Tr("--tls-cert and --tls-key go together"));
  const bool tls = !options.tlsCertificate.empty();
  settings.tlsCertificate = options.tlsCertificate;
  settings.tlsKey = options.tlsKey;
  const bool signIn = !options.usersFile.empty();
  if (signIn) {
    if (!settings.token.empty())
      throw UsageError(
          Tr("--token and --users do not go together: with --users every person "
             "signs in"));
    if (!IsLoopback(settings.host) && !tls && !options.allowPlainHttp)
      throw UsageError(
          TrFormat("--users on {}: names and passwords would cross the network as plain text; give "
                   "--tls-cert and --tls-key, or --allow-plain-http when a TLS proxy is in front",
                   settings.host));
    settings.usersFile = options.usersFile;
    settings.auditFile = options.auditFile;
    // The duration is in milliseconds: "30min" is 1,800,000 and becomes 1800 s. A part of a second
    // is dropped, so 90,500 ms gives 90 s.
    const int64_t idle = ParseDuration(options.sessionIdle);
    if (idle < 60 * 1000)
      throw UsageError(Tr("--session-idle: at least 1min"));
    settings.sessionIdle = std::chrono::seconds(idle / 1000);
  } else if (!options.auditFile.empty()) {
    throw UsageError(Tr("--audit needs --users: the audit trail records who signed in"));
  }
  // Made up only when requests from other machines can arrive and neither --token nor --users
  // restricts them; on loopback the server runs without a token unless one is given.
  const bool generated = settings.token.empty() && !signIn && !IsLoopback(settings.host);
  if (generated)
    settings.token = RandomHex();

  // Declared outside the block because the outcome is raised only after the server and the signal
  // scope have been destroyed.
  int stoppedBy = 0;
  bool listened = false;
  {
    ServerStopSignals signals;  // first: every thread of the server has the signals blocked
    // Destroyed before `signals`, so SIGINT and SIGTERM are still blocked while the server cleans
    // up.
    WebServer server(settings);
    // The port really bound, which differs from the setting when that is 0.
    const int port = server.Bind();
    // ParseListenAddress took the brackets off an IPv6 host; a URL needs them back, so "::1" is
    // shown as "[::1]".
    const std::string host =
        settings.host.find(':') != std::string::npos ? "[" + settings.host + "]" : settings.host;
    out << "nrw: serving " << options.report << " on " << (tls ? "https" : "http") << "://" << host
        << ":" << port << "/";
    // A made-up token is printed because the user has no other way to learn it; one given with
    // --token is not repeated.
    if (!settings.token.empty())
      out << "?token=" << (generated ? settings.token : "<your --token>");
    out << '\n';
    if (signIn) {
      out << "nrw: "
          << TrFormat("sign-in with the users of {}; audit trail in {}", settings.usersFile,
                      settings.auditFile.empty() ? DefaultAuditPath(settings.usersFile)
                                                 : settings.auditFile)
          << '\n';
      if (!tls && !IsLoopback(settings.host))
        out << "nrw: "
            << Tr("plain HTTP (--allow-plain-http): names, passwords and reports cross the "
                  "network unencrypted unless a TLS proxy is in front")
            << '\n';
    }
    out << std::flush;  // the address shows before the server blocks in Listen
    signals.Watch(server);
    listened = server.Listen();
    // Joins the waiter first, so the signal read next is final: 0 when Listen returned by itself.
    signals.EndWatch();
    stoppedBy = signals.Signal();
  }  // the server's runs end and its files go here
  // Checked before `listened`, so a stop by signal is reported as an interruption whatever Listen
  // returned.
  if (stoppedBy != 0)
    throw EInterrupted(stoppedBy);
  if (!listened)
    throw Exception(Tr("the server stopped on an error"));
}

}  // namespace nrw::app
