// The boolean records of the watch-list folder: list, add, delete, run one, run all.
#include <iostream>

#include "cli/cli_app.h"
#include "cli/output_format.h"
#include "watchlists/boolean_db.h"

namespace zv::cli {

namespace {

// One set of values shared by all the subcommands; each fills only the fields its own options
// name.
struct BoolArgs {
  std::string first, op, second, result;
  int number = 0;
  std::string format;
};

// Turns a failed write into a UserError carrying the text WriteFile gave, so the caller's success
// message or exit code is not reached.
void writeOrFail(BooleanDB& db) {
  std::string error;
  if (!db.WriteFile(&error)) throw UserError(error);
}

// Positions the records at N (counted from 1, as the status bar counts).
void selectOrFail(BooleanDB& db, int number) {
  // Checked before currPos is set, because the callers then act on the current record. In a file
  // of 3 records, 1 to 3 pass and become positions 0 to 2.
  if (number < 1 || number > db.totalRecords)
    throw UsageError("there is no record " + std::to_string(number) + " (the file holds " +
                     std::to_string(db.totalRecords) + ")");
  db.currPos = number - 1;
}

// Reads the file afresh for each command; add and delete change the records in memory and then
// write them back.
int runBool(CliSession& s, const std::string& action, const BoolArgs& args) {
  const std::filesystem::path folder = listFolderOrFail(s);
  BooleanDB db;
  db.ReadFile(folder / kBooleanDbFileName);
  // Stops before any action, so add and delete do not write over a file that could not be read.
  if (db.readFailed()) throw UserError("cannot read " + (folder / kBooleanDbFileName).string());
  // Text output is left to the plain listing below; the other formats get a table with the parsed
  // fields.
  if (action == "list" && outputFormat(args.format) != OutputFormat::Text) {
    OutputTable table{{"number", "first", "operation", "second", "result", "damaged", "line"}, {}};
    for (int i = 0; i < db.totalRecords; ++i) {
      const std::string& line = db.records()[static_cast<size_t>(i)];
      const auto r = parseBooleanRecord(line);
      const Json none;
      // A damaged record keeps its row and number, with empty fields and the raw line, so the
      // numbers still match those that delete and run take.
      table.rows.push_back({i + 1, r ? Json(r->first) : none, r ? Json(r->operation) : none, r ? Json(r->second) : none,
                            r ? Json(r->result) : none, !r, line});
    }
    printTable(table, outputFormat(args.format));
    return kExitOk;
  }
  if (action == "list") {
    for (int i = 0; i < db.totalRecords; ++i) {
      const std::string& line = db.records()[static_cast<size_t>(i)];
      std::cout << i + 1 << '\t' << line << (parseBooleanRecord(line) ? "" : "\t(damaged: skipped by run)") << '\n';
    }
    return kExitOk;
  }
  if (action == "add") {
    // Only the two operands go through booleanListFile; the result name is kept as typed.
    const BooleanRecord record{booleanListFile(folder, args.first), args.op, booleanListFile(folder, args.second),
                               args.result};
    // The record itself is checked before its lists are looked for, and a bad one is reported as a
    // usage error.
    if (auto error = booleanRecordError(record)) throw UsageError(*error);
    // A record of a list that is not there would fail only when it is run; the result of a record
    // before it is there by then.
    std::vector<std::string> results;
    // Damaged lines do not parse and so contribute no result.
    for (const std::string& line : db.records())
      if (const auto earlier = parseBooleanRecord(line)) results.push_back(earlier->result);
    if (auto missing = booleanListsMissing(folder, record, results))
      throw UserError("the record was not added: " + *missing);
    // The argument order differs from the record's: both operands come first here, then the
    // operation.
    db.AddRecord(record.first, record.second, record.operation, record.result);
    // Written before the message, so a record number is printed only once the record is in the
    // file.
    writeOrFail(db);
    std::cout << "Record " << db.totalRecords << ": " << db.records().back() << '\n';  // as stored
    return kExitOk;
  }
  if (action == "delete") {
    selectOrFail(db, args.number);
    db.DeleteCurr();
    writeOrFail(db);
    return kExitOk;
  }
  if (action == "run") {
    selectOrFail(db, args.number);
    // currentLine is dereferenced without a test; selectOrFail has already made sure that the
    // position holds a record.
    const BooleanRunOutcome outcome = runBooleanLine(folder, *db.currentLine());
    if (!outcome.ran) throw UserError("record " + std::to_string(args.number) + " was not run: " + outcome.reason);
    return kExitOk;
  }
  // Reached by any action not handled above, which among the registered subcommands is run-all
  // alone.
  const auto skipped = runAllBooleanRecords(db, folder);
  if (skipped.empty()) return kExitOk;
  std::cerr << skippedRecordsMessage(skipped) << '\n';
  // Skipped records do not throw: they are listed on the error stream, and the exit code tells a
  // script that something was left undone.
  return kExitUserMustAct;
}

}  // namespace

void registerBoolCommands(CLI::App& app, std::vector<Command>& commands) {
  auto* group = app.add_subcommand("bool", "The boolean records (booldb.dat) of the watch-list folder");
  group->require_subcommand(1);
  // Shared ownership, because the options write into these fields when the command line is parsed,
  // after this function has returned. The callback below captures the pointer by value and keeps
  // them alive.
  auto args = std::make_shared<BoolArgs>();
  auto* list = group->add_subcommand("list", "Every record, numbered from 1");
  addFormatOption(list, args->format, true);
  auto* add = group->add_subcommand("add", "Append a record FIRST OP SECOND RESULT");
  add->add_option("FIRST", args->first, "First watch-list file, e.g. tech.inc")->required();
  add->add_option("OP", args->op, "union, intersect or difference")
      ->required()
      ->check(CLI::IsMember({"union", "intersect", "difference"}));
  // The operation above is limited to its three words while parsing, so runBool sees no other.
  add->add_option("SECOND", args->second, "Second watch-list file")->required();
  add->add_option("RESULT", args->result, "Result file name, with its extension")->required();
  auto* del = group->add_subcommand("delete", "Delete record N");
  del->add_option("N", args->number, "Record number, from 1")->required();
  auto* run = group->add_subcommand("run", "Run record N");
  run->add_option("N", args->number, "Record number, from 1")->required();
  auto* runAll = group->add_subcommand("run-all", "Run every record in order; report the skipped ones");
  // Captures by value, since the local pointers are gone when the command runs.
  commands.push_back({group, [=](CliSession& s) {
                        // The name of the parsed subcommand becomes the action, so renaming one
                        // here means changing the comparison in runBool too; otherwise it would
                        // fall through to run-all.
                        for (auto* sub : {list, add, del, run, runAll})
                          if (sub->parsed()) return runBool(s, sub->get_name(), *args);
                        return kExitUsage;
                      }});
}

}  // namespace zv::cli
