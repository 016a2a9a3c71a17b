// Parsing the command line with CLI11 and turning errors into messages and exit statuses.
#include "app/Cli.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "app/DefaultJobs.h"
#include "app/DemoDbCommand.h"
#include "app/FormCommand.h"
#include "app/Locations.h"
#include "app/RunCommand.h"
#include "app/ServeCommand.h"
#include "app/StopSignals.h"
#include "app/UsageError.h"
#include "app/UsersCommand.h"
#include "nrw/DisplayText.h"
#include "nrw/Interrupt.h"
#include "nrw/Messages.h"
#include "nrw/StopToken.h"
#include "nrw/Version.h"

namespace nrw::app {
namespace {

// Declares the subcommands and their options, lets CLI11 fill one options struct per subcommand,
// and passes that struct to the function that carries the command out. Main first sets the message
// language from a quick look at the raw arguments, then declares, parses and dispatches. The
// structs are locals bound to the options by reference, so they have to live until the parse is
// over. What a command throws ends in Main, which turns it into a line on the error stream and an
// exit status. The options below are shared by run and form, so both accept the same parameters.
void AddFormOptions(CLI::App& command, FormOptions& options) {
  // capture_default_str copies the field's present value into the help text, so a default has to
  // be in the struct before this call.
  command
      .add_option("--report", options.report, "Report to run: plug-in NAME.so, reports/NAME.json")
      ->capture_default_str();
  // expected(1) makes each -p take just the one argument after it, and TakeAll keeps the repeats:
  // "-p A=1 -p B=2" gives both values. Without them a -p could swallow the arguments that follow
  // or clash with an earlier one.
  command
      .add_option("-p,--param", options.parameters,
                  "Parameter value NAME=VALUE, typed into the form (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command.add_option("--locale", options.locale, "Locale of numbers, dates and month names")
      ->capture_default_str();
  command.add_option("--today", options.today,
                     "Date taken as today for the date defaults, YYYY-MM-DD (default: the "
                     "clock's date)");
}

// The --locale of the command line, read before it is parsed so that also the parser's
// messages speak the run's language; pt-BR when none is given.
std::string LocaleTagOf(int argc, const char* const* argv) {
  std::string tag = "pt-BR";
  // Starts at 1 to pass over the program name. The scan does not stop at a match, so the last
  // --locale wins: "--locale en-US --locale=pt-BR" gives pt-BR.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The bound on i keeps a --locale that ends the line from reading past the arguments; the tag
    // then stays as it was and the parser reports the missing value. In the other form, 9 is the
    // length of "--locale=".
    if (argument == "--locale" && i + 1 < argc)
      tag = argv[++i];
    else if (argument.rfind("--locale=", 0) == 0)
      tag = std::string(argument.substr(9));
  }
  return tag;
}

}  // namespace

// Returns the exit status instead of ending the process, and writes its own messages to the
// streams given. Exceptions derived from std::exception that a command throws are caught here; the
// set-up before the parse is outside both try blocks.
int Main(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  // The catalogue folder and the language come before anything that can produce a message, so that
  // parse errors and the hint about --help are already translated.
  SetMessageCatalogueFolder(FindMessageCatalogues());
  SetMessageLanguage(LocaleTagOf(argc, argv));

  CLI::App app{"nrw runs the report plug-in kvrIndicadores against a payroll database.", "nrw"};
  // Exactly one subcommand must be given; the dispatch after the parse relies on it.
  app.require_subcommand(1);
  app.set_version_flag("--version", "nrw " + std::string(kVersion));
  // The parser's message can quote what was typed, so its control characters are escaped before it
  // reaches a terminal.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "nrw: " + EscapeControls(error.what()) + "\n" +
           Tr("Run with --help for more information.") + "\n";
  });

  // CLI11 writes into this struct during the parse, so its fields hold only their defaults until
  // then.
  RunOptions run;
  CLI::App* runCommand =
      app.add_subcommand("run", "Fill the report's parameters, run it and print the report");
  AddFormOptions(*runCommand, run.form);
  runCommand
      ->add_option("--db", run.database,
                   "Payroll database: a SQLite file, or a PostgreSQL connection "
                   "(postgresql://user@host:port/dbname or key=value; the password only from "
                   "PGPASSWORD, ~/.pgpass or a service file)")
      ->required();
  runCommand->add_option("--statement-timeout", run.statementTimeout,
                         "PostgreSQL: longest a statement may run, e.g. 30s, 5min, 1500ms");
  // A format outside this list fails in the parse, before the database is opened or an output file
  // touched. A new format has to be added to the check as well as to the help text.
  runCommand
      ->add_option("--format", run.format, "Output format: text, jsonl, pdf, html, xlsx or csv")
      ->check(CLI::IsMember({"text", "jsonl", "pdf", "html", "xlsx", "csv"}))
      ->capture_default_str();
  runCommand->add_option("--csv-separator", run.csvSeparator,
                         "Field separator of --format csv: one character or 'tab' (default: "
                         "';' where the decimal mark is a comma, ',' elsewhere)");
  runCommand->add_flag("--csv-totals", run.csvTotals,
                       "With --format csv: the subtotals' rows too, marked in a last column");
  runCommand->add_option("-o,--output", run.output, "Output file (default: standard output)");
  runCommand->add_option("--trace-sql", run.traceSql,
                         "Write every executed statement to FILE as JSON Lines");
  runCommand->add_flag("--explain", run.explain,
                       "Print the database's plan of each distinct statement of the run "
                       "instead of the report, without running them");
  // The range check applies to a value that is typed, while the default shown in the help is
  // whatever RunOptions holds. DefaultJobsRule supplies the wording, so the help follows the
  // constants behind the rule.
  runCommand
      ->add_option("--jobs", run.jobs,
                   std::string("Statements run side by side on this many read connections; 1 "
                               "runs them one after another (default: ") +
                       DefaultJobsRule() + ")")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  // Bound to the form part of the run's options but declared here and not in AddFormOptions, so
  // the form subcommand does not accept it.
  runCommand->add_option("--preset", run.form.preset,
                         "Start from the values of a preset saved by nrw serve (the -p values "
                         "come after them)");

  FormOptions form;
  CLI::App* formCommand = app.add_subcommand("form", "Show the parameter form as laid out");
  AddFormOptions(*formCommand, form);
  formCommand->add_flag("--web", form.webOrHttp,
                        "Show the form as the web or HTTP front end gets it");

  DemoDbOptions demo;
  CLI::App* demoCommand = app.add_subcommand("demo-db", "Write the demo payroll database");
  CLI::Option* demoFile =
      demoCommand->add_option("-o,--output", demo.output, "SQLite database file to write");
  CLI::Option* demoServer = demoCommand->add_option(
      "--db", demo.database,
      "PostgreSQL database to load instead (postgresql://... or key=value; no password in it)");
  // Giving both targets is refused by the parser. Giving neither passes the parse and is refused
  // by MakeDemoDatabase.
  demoFile->excludes(demoServer);
  demoCommand->add_option("--employees", demo.employees, "Employees in all companies")
      ->capture_default_str();
  demoCommand->add_option("--companies", demo.companies, "Companies")->capture_default_str();
  demoCommand->add_option("--seed", demo.seed, "Seed of the generator")->capture_default_str();
  demoCommand->add_option("--from", demo.from, "First month of payroll, YYYY-MM")
      ->capture_default_str();
  demoCommand->add_option("--to", demo.to, "Last month of payroll, YYYY-MM")->capture_default_str();
  demoCommand->add_flag("--force", demo.force,
                        "Replace an existing file; on PostgreSQL, drop the payroll tables first "
                        "and load beside any other tables");
  // No default is captured here: when --jobs is absent the field keeps its initial value, which
  // the range check does not look at, and MakeDemoDatabase replaces a value of zero or less with
  // DefaultJobs().
  demoCommand
      ->add_option("--jobs", demo.jobs,
                   std::string("Threads making rows while one writes them, and on PostgreSQL "
                               "the sessions loading them (default: ") +
                       DefaultJobsRule() + "); the rows are the same for any number")
      ->check(CLI::Range(1, 64));
  demoCommand->add_option("--locale", demo.locale, "Language of the messages")
      ->capture_default_str();

  ServeOptions serve;
  CLI::App* serveCommand =
      app.add_subcommand("serve", "Serve the report's form and its runs to web browsers");
  serveCommand
      ->add_option("--db", serve.database,
                   "Payroll database: a SQLite file, or a PostgreSQL connection (no password "
                   "in it)")
      ->required();
  serveCommand->add_option("--listen", serve.listen, "Address to listen on, HOST:PORT")
      ->capture_default_str();
  serveCommand->add_option("--report", serve.report, "Report to serve")->capture_default_str();
  // CLI11 reads the environment variable only when --token is not on the command line, so a typed
  // token takes precedence.
  serveCommand
      ->add_option("--token", serve.token,
                   "Access token every request must carry (at least 16 characters; default "
                   "when not on the loopback address: a new one, printed at start)")
      ->envname("NRW_SERVE_TOKEN");
  serveCommand->add_option("--max-runs", serve.maxRuns, "Reports running at once")
      ->capture_default_str();
  serveCommand
      ->add_option("--keep-runs", serve.keepRuns,
                   "Finished runs whose report is kept for the browser (each for at most an "
                   "hour, on disk)")
      ->capture_default_str();
  serveCommand
      ->add_option("--jobs", serve.jobs,
                   std::string("Statements of each run side by side on this many read "
                               "connections; 1 runs them one after another (default: ") +
                       DefaultJobsRule() + ")")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  // The default is not captured because it depends on each browser. Without this option the
  // messages of the command itself are in pt-BR, the fallback of LocaleTagOf.
  serveCommand->add_option("--locale", serve.locale,
                           "Locale of numbers, dates and month names (default: each browser's "
                           "language, pt-BR or en-US)");
  serveCommand->add_option("--today", serve.today,
                           "Date taken as today for the date defaults, YYYY-MM-DD");
  serveCommand->add_option("--users", serve.usersFile,
                           "Users file (managed by nrw users): every person signs in, and sees "
                           "only the companies the file gives them");
  serveCommand->add_option("--audit", serve.auditFile,
                           "Audit trail, one JSON object a line (default: nrw-audit.jsonl beside "
                           "the users file)");
  serveCommand
      ->add_option("--session-idle", serve.sessionIdle,
                   "A session unused this long ends (30min, 2h)")
      ->capture_default_str();
  serveCommand->add_option("--tls-cert", serve.tlsCertificate,
                           "Serve HTTPS with this certificate chain (PEM)");
  serveCommand->add_option("--tls-key", serve.tlsKey, "The private key of --tls-cert (PEM)");
  serveCommand->add_flag("--allow-plain-http", serve.allowPlainHttp,
                         "Sign-in over plain HTTP on an address other than loopback, for a TLS "
                         "proxy in front");

  // One struct serves all four actions. Several of them bind the same name field, which is
  // harmless because only one action can be chosen in a run.
  UsersOptions users;
  CLI::App* usersCommand =
      app.add_subcommand("users", "Manage the users of nrw serve --users FILE");
  usersCommand->add_option("--users", users.file, "The users file (JSON, mode 0600)")->required();
  // Requires one action after users; the choice of the action's name below depends on it.
  usersCommand->require_subcommand(1);
  // Shared by add and passwd, the two actions that set a password. It captures users by reference,
  // so the flag lands in the struct that ManageUsers gets.
  const auto passwordFlag = [&users](CLI::App* command) {
    command->add_flag("--password-stdin", users.passwordStdin,
                      "Read the password from the first line of standard input (default: "
                      "from the terminal, without echo)");
  };
  CLI::App* usersAdd = usersCommand->add_subcommand("add", "Add a user");
  usersAdd->add_option("NAME", users.name, "User name")->required();
  usersAdd
      ->add_option("--companies", users.companies,
                   "Companies the user may report on: codes and ranges (2, 1-3;5), or * for all")
      ->required();
  usersAdd
      ->add_option("--role", users.role,
                   "analista (runs reports, keeps presets) or administrador (also reads the "
                   "audit trail)")
      ->check(CLI::IsMember({"analista", "administrador"}))
      ->capture_default_str();
  passwordFlag(usersAdd);
  CLI::App* usersPasswd = usersCommand->add_subcommand("passwd", "Set a user's password");
  usersPasswd->add_option("NAME", users.name, "User name")->required();
  passwordFlag(usersPasswd);
  CLI::App* usersRemove = usersCommand->add_subcommand("remove", "Remove a user");
  usersRemove->add_option("NAME", users.name, "User name")->required();
  CLI::App* usersList =
      usersCommand->add_subcommand("list", "List the users: name, role and companies");
  // Lets an action pass options it does not know up to users, so "nrw users add NAME --users FILE"
  // works as well as "nrw users --users FILE add NAME".
  for (CLI::App* command : {usersAdd, usersPasswd, usersRemove, usersList})
    command->fallthrough();

  // Parsing has its own try block because its errors carry their own printing and status, and no
  // command has started yet.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // Help and version requests also arrive as a ParseError: exit prints them to out and returns
    // 0. Real errors go to err, and CLI11's various codes for them are folded into the one usage
    // status.
    const int status = app.exit(error, out, err);
    return status == 0 ? 0 : kStatusUsage;
  }

  // The one run of `run` and `demo-db`; its token outlives the signal handlers, so that
  // what fails on the way out can still be told from a failed run.
  const auto stop = std::make_shared<StopToken>();
  try {
    if (*runCommand) {
      // The scope lasts for this branch only, so it has ended by the time a handler below runs;
      // the handlers can still read the token because it is declared outside the try block.
      const StopSignalScope stopSignals(stop);
      RunReport(run, out, err, stop);
    } else if (*formCommand)
      ShowForm(form, out);
    else if (*demoCommand) {
      const StopSignalScope stopSignals(stop);
      MakeDemoDatabase(demo);
    } else if (*serveCommand) {
      // Takes neither the token nor a signal scope from here, unlike run and demo-db.
      Serve(serve, out);
    } else if (*usersCommand) {
      // A subcommand tests true when it was given. As exactly one action is required, "list" is
      // what remains when the other three were not.
      users.action = *usersAdd ? "add" : *usersPasswd ? "passwd" : *usersRemove ? "remove" : "list";
      // Standard input is passed along for --password-stdin.
      ManageUsers(users, std::cin, out, err);
    }
    return 0;
  } catch (const EInterrupted& error) {
    // The specific types are caught ahead of std::exception because the first handler that matches
    // wins; in the other order an interruption or a usage error would end as a failed run.
    err << "nrw: " << EscapeControls(error.what(), true) << '\n';
    return StatusOfSignal(error.Signal());
  } catch (const UsageError& error) {
    err << "nrw: " << EscapeControls(error.what(), true) << '\n';
    return kStatusUsage;
  } catch (const std::exception& error) {
    // Once a stop is asked for, what fails on the way out (a write a signal cut short) is
    // the stop itself.
    if (const int signal = stop->Reason(); signal > 0) {
      // The text of the error caught is dropped in favour of the interruption's own message, so
      // stopping a run reads the same whether it ended with EInterrupted or with some failure on
      // the way out.
      err << "nrw: " << EInterrupted(signal).what() << '\n';
      return StatusOfSignal(signal);
    }
    err << "nrw: " << EscapeControls(error.what(), true) << '\n';
    // Reached only when no stop was asked for and the error is not one of usage: the run itself
    // failed.
    return kStatusRunFailed;
  }
}

}  // namespace nrw::app
