// The note store against SQLite doing the same work: append 10,000 notes of 1 to 8 KB, read
// them all back, rewrite every tenth, delete every seventh. Block numbers are 16-bit, so a
// note layer holds at most 8 MB of text: the store keeps the notes in ten layers of 1,000
// (note i is number i % 1000 of layer i / 1000); SQLite keeps them in one table. Every note operation of the store
// opens and closes its two files; SQLite keeps one connection with prepared statements, each
// operation its own transaction, without syncing to disk (the store does not sync either).
// "SqliteOneTransaction" does each phase in one transaction; "SqliteOpenEach" opens the
// database for every read, as the store opens its files.
//
// Find in Notes over the same 10,000 notes (its index read once, then checked for changed
// files on every search, as the window does) against grep -c -F over the same notes exported
// to one Markdown file, grep started for every search.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "notes/NoteFinder.h"
#include "notes/NoteMarkdown.h"
#include "notes/NoteStore.h"

namespace {

// The key names passed in Register, the sums in Ours and the loops of each engine all take their
// counts from these two, so changing one resizes every phase alike.
constexpr int kNotes = 10000;
constexpr int kPerLayer = 1000;
namespace fs = std::filesystem;

// The length is 1024 plus a remainder from 0 to 7168, so from 1,024 to 8,192 bytes: note 0 gets
// 1,024, note 1 gets 1024 + 7919 % 7169 = 1,774. The text cycles through the alphabet starting at
// letter i % 26 of it, with 'a' or 'A' as the base, so the same i and salt give the same body for
// every engine.
std::string Body(int i, char salt = 'a') {
    const size_t n = 1024 + static_cast<size_t>(i) * 7919 % 7169; // 1 to 8 KB
    std::string s(n, ' ');
    for (size_t k = 0; k < n; ++k) s[k] = static_cast<char>(salt + (k + i) % 26);
    return s;
}
std::string Topic(int i) { return "Note number " + std::to_string(i); }

// One temporary folder per process, made on the first call. Everything the runs write goes under
// it.
const std::string& Root() {
    static std::string root = [] {
        std::string t = (fs::temp_directory_path() / "tsy-bench-notes-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so t holds the real path
        // afterwards.
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        std::atexit([] { fs::remove_all(Root()); });
        return t;
    }();
    return root;
}
// A fresh empty folder for one run.
std::string Fresh(const std::string& name) {
    const fs::path p = fs::path(Root()) / name;
    // Removing a folder that does not exist is no error, so the first use of a name works too. A
    // second use of the same name wipes what the first left there, which is why the lasting
    // folders of Base need names of their own.
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Filled by Record while the benchmarks run and read by main afterwards for the ratio tables. A
// benchmark that was filtered out has no entry.
std::map<std::string, double>& Seconds() { // "phase/engine" -> seconds per run
    static std::map<std::string, double> s;
    return s;
}
// total is the sum over all iterations of a run, so the stored value is the mean of one phase in
// seconds. A later run with the same key replaces the earlier value.
void Record(benchmark::State& state, const std::string& key, double total) {
    Seconds()[key] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kNotes);
}

// --- the note store ---

struct Ours {
    // Integer division picks the layer: note 2,345 lies in notes2.lyn, where its number is 2,345 %
    // 1,000 = 345.
    static std::string File(const std::string& dir, int i) { return dir + "/notes" + std::to_string(i / kPerLayer) + ".lyn"; }
    static void Append(const std::string& dir) {
        // Ascending order matters, because the store hands out the numbers: the first append to a
        // file must give 0 and the next 1. Note 1,000 is the first of notes1.lyn and so must come
        // back as 0. The folder therefore has to be empty at the start.
        for (int i = 0; i < kNotes; ++i)
            if (tsy::AppendNote(File(dir, i), Topic(i), Body(i)) != i % kPerLayer) throw std::runtime_error("append");
    }
    // Copies whatever lies in the folder, so the second file of each layer comes along without
    // being named here. copy_file throws if the target exists, so the destination must be fresh.
    static void Copy(const std::string& from, const std::string& to) {
        for (const auto& e : fs::directory_iterator(from)) fs::copy_file(e.path(), fs::path(to) / e.path().filename());
    }
    // The byte sum is returned so that the caller has a result to keep and the reads cannot be
    // optimised away. The two strings are reused across all notes.
    static size_t ReadAll(const std::string& dir) {
        size_t bytes = 0;
        std::string topic, text;
        for (int i = 0; i < kNotes; ++i) {
            if (tsy::ReadNote(File(dir, i), i % kPerLayer, topic, text) != 0) throw std::runtime_error("read");
            bytes += text.size();
        }
        return bytes;
    }
    // Touches 1,000 notes. The body comes from i + 3, so its length differs from the old one: note
    // 0 grows from 1,024 to 3,274 bytes. The capital letters make the content differ as well.
    static void RewriteTenth(const std::string& dir) {
        for (int i = 0; i < kNotes; i += 10)
            if (tsy::RewriteNote(File(dir, i), i % kPerLayer, Topic(i), Body(i + 3, 'A')) != 0) throw std::runtime_error("rewrite");
    }
    // Deletes notes 0, 7, 14 up to 9,996, which is 1,429 of them. The loop goes on using the
    // original numbers, so it relies on a deletion leaving the numbers of the other notes as they
    // were.
    static void DeleteSeventh(const std::string& dir) {
        for (int i = 0; i < kNotes; i += 7)
            if (tsy::DeleteNote(File(dir, i), i % kPerLayer) != 0) throw std::runtime_error("delete");
    }
};

// --- SQLite ---

class Db {
public:
    // Serves both a fresh folder and a filled one, since the table is created only if it is
    // absent. An INTEGER PRIMARY KEY is SQLite's own row key, so finding a note by id needs no
    // second index.
    explicit Db(const std::string& dir) {
        if (sqlite3_open((dir + "/notes.db").c_str(), &db_) != SQLITE_OK) throw std::runtime_error("open");
        Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
             "CREATE TABLE IF NOT EXISTS notes(id INTEGER PRIMARY KEY, topic TEXT NOT NULL, body BLOB NOT NULL)");
    }
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones. Closing the last connection also moves the write-ahead log into notes.db
    // and deletes the log. This happens inside the timed phase, as each phase owns its Db.
    ~Db() {
        for (auto* s : {insert_, select_, update_, delete_})
            if (s) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    void Begin() { Exec("BEGIN"); }
    void Commit() { Exec("COMMIT"); }
    void Insert(int id, const std::string& topic, const std::string& body) {
        Bind(insert_, "INSERT INTO notes(id, topic, body) VALUES(?1, ?2, ?3)", id, &topic, &body);
    }
    void Update(int id, const std::string& topic, const std::string& body) {
        Bind(update_, "UPDATE notes SET topic = ?2, body = ?3 WHERE id = ?1", id, &topic, &body);
    }
    void Delete(int id) { Bind(delete_, "DELETE FROM notes WHERE id = ?1", id, nullptr, nullptr); }
    // Prepared on the first read and reused for the later ones of this connection. An id that is
    // not there gives SQLITE_DONE instead of a row and ends in the exception.
    size_t Read(int id, std::string& topic, std::string& text) {
        if (!select_) Prepare(select_, "SELECT topic, body FROM notes WHERE id = ?1");
        sqlite3_bind_int(select_, 1, id);
        if (sqlite3_step(select_) != SQLITE_ROW) throw std::runtime_error("select");
        // The column pointers are valid only until the statement is stepped again or reset, so
        // both values are copied out before the reset.
        topic.assign(reinterpret_cast<const char*>(sqlite3_column_text(select_, 0)));
        text.assign(static_cast<const char*>(sqlite3_column_blob(select_, 1)), sqlite3_column_bytes(select_, 1));
        // Without the reset the statement would stay on its row and hold its read transaction
        // open.
        sqlite3_reset(select_);
        return text.size();
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Takes the handle by reference so that the member keeps the statement for the next call.
    void Prepare(sqlite3_stmt*& s, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
    }
    // Binds and also runs the statement. Parameter 1 is the id in every SQL text used here, 2 the
    // topic and 3 the body, which is why UPDATE and INSERT can share this code although they name
    // the columns in a different order. Delete has just the id and passes null for the other two.
    void Bind(sqlite3_stmt*& s, const char* sql, int id, const std::string* topic, const std::string* body) {
        if (!s) Prepare(s, sql);
        sqlite3_bind_int(s, 1, id);
        // SQLITE_STATIC makes SQLite use the caller's bytes without copying them. They must live
        // until the step below is done, which holds for the temporaries passed to Insert and
        // Update: they last until the whole call ends.
        if (topic) sqlite3_bind_text(s, 2, topic->data(), static_cast<int>(topic->size()), SQLITE_STATIC);
        if (body) sqlite3_bind_blob(s, 3, body->data(), static_cast<int>(body->size()), SQLITE_STATIC);
        // Outside Begin and Commit this step is a complete transaction. An UPDATE or DELETE that
        // matches no row also ends in SQLITE_DONE.
        if (sqlite3_step(s) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(s);
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt *insert_ = nullptr, *select_ = nullptr, *update_ = nullptr, *delete_ = nullptr;
};

// One Db per phase, so opening, preparing and closing are paid once and spread over all the notes.
struct Sqlite {
    static void Append(const std::string& dir) {
        Db db(dir);
        for (int i = 0; i < kNotes; ++i) db.Insert(i, Topic(i), Body(i));
    }
    // One file is enough because the Db that filled the base folder is closed by then and its log
    // is folded into notes.db. Copying while a connection is open could miss the changes still in
    // the log.
    static void Copy(const std::string& from, const std::string& to) { fs::copy_file(from + "/notes.db", to + "/notes.db"); }
    static size_t ReadAll(const std::string& dir) {
        Db db(dir);
        size_t bytes = 0;
        std::string topic, text;
        for (int i = 0; i < kNotes; ++i) bytes += db.Read(i, topic, text);
        return bytes;
    }
    static void RewriteTenth(const std::string& dir) {
        Db db(dir);
        for (int i = 0; i < kNotes; i += 10) db.Update(i, Topic(i), Body(i + 3, 'A'));
    }
    static void DeleteSeventh(const std::string& dir) {
        Db db(dir);
        for (int i = 0; i < kNotes; i += 7) db.Delete(i);
    }
};

// The whole phase in one transaction: SQLite at its cheapest, which a note operation of the
// program (each its own change that other programs see at once) cannot be.
struct SqliteOneTransaction : Sqlite {
    static void Append(const std::string& dir) {
        Db db(dir);
        // If an operation throws before Commit, the Db is destroyed with the transaction open and
        // SQLite rolls the phase back.
        db.Begin();
        for (int i = 0; i < kNotes; ++i) db.Insert(i, Topic(i), Body(i));
        db.Commit();
    }
    static size_t ReadAll(const std::string& dir) {
        Db db(dir);
        // A single read transaction spans all the reads, which saves starting and ending one for
        // each note.
        db.Begin();
        size_t bytes = 0;
        std::string topic, text;
        for (int i = 0; i < kNotes; ++i) bytes += db.Read(i, topic, text);
        db.Commit();
        return bytes;
    }
    static void RewriteTenth(const std::string& dir) {
        Db db(dir);
        db.Begin();
        for (int i = 0; i < kNotes; i += 10) db.Update(i, Topic(i), Body(i + 3, 'A'));
        db.Commit();
    }
    static void DeleteSeventh(const std::string& dir) {
        Db db(dir);
        db.Begin();
        for (int i = 0; i < kNotes; i += 7) db.Delete(i);
        db.Commit();
    }
};

// Only ReadAll is replaced; Append is inherited, so this engine fills a base folder of its own.
struct SqliteOpenEach : Sqlite {
    static size_t ReadAll(const std::string& dir) {
        size_t bytes = 0;
        std::string topic, text;
        for (int i = 0; i < kNotes; ++i) bytes += Db(dir).Read(i, topic, text);
        return bytes;
    }
};

// A layer of 10,000 notes made once per engine, copied for the phases that change it.
template <class E>
const std::string& Base() {
    // Each engine type has its own static and its own folder name. The folder must stay unchanged
    // after this, since later benchmarks read it or copy from it.
    static std::string dir = [] {
        const std::string d = Fresh(std::string("base-") + typeid(E).name());
        E::Append(d);
        return d;
    }();
    return dir;
}

// Only E::Append lies between the clock readings. Clearing the folder is left out by handing the
// library the measured time through SetIterationTime.
template <class E>
void BM_Append(benchmark::State& state, const char* engine) {
    double total = 0;
    for (auto _ : state) {
        const std::string dir = Fresh("append");
        const auto t0 = Clock::now();
        E::Append(dir);
        const double s = Since(t0);
        state.SetIterationTime(s);
        total += s;
    }
    Record(state, std::string("append/") + engine, total);
}

// Every iteration reads the same base folder, which is possible because reading leaves the notes
// as they are. The folder is built before the first clock reading.
template <class E>
void BM_Read(benchmark::State& state, const char* engine) {
    const std::string& dir = Base<E>();
    double total = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        bytes = E::ReadAll(dir);
        const double s = Since(t0);
        state.SetIterationTime(s);
        total += s;
    }
    benchmark::DoNotOptimize(bytes);
    Record(state, std::string("read/") + engine, total);
}

// E supplies the base folder and the way to copy it, Work the phase to time. They are given
// separately so that one template covers both rewriting and deleting.
template <class E, void (*Work)(const std::string&)>
void BM_Change(benchmark::State& state, const char* phase, const char* engine) {
    double total = 0;
    for (auto _ : state) {
        const std::string dir = Fresh("change");
        // A new copy for each iteration, as the work changes the store and the next round must
        // start from the full 10,000 notes. The copying is not timed.
        E::Copy(Base<E>(), dir);
        const auto t0 = Clock::now();
        Work(dir);
        const double s = Since(t0);
        state.SetIterationTime(s);
        total += s;
    }
    Record(state, std::string(phase) + "/" + engine, total);
}

// --- Find in Notes against grep ---

std::vector<std::string> LayerFiles(const std::string& dir) {
    std::vector<std::string> files;
    // Steps through the first note of each layer, 0, 1,000 up to 9,000, which yields notes0.lyn to
    // notes9.lyn.
    for (int i = 0; i < kNotes; i += kPerLayer) files.push_back(Ours::File(dir, i));
    return files;
}

// The notes of every layer in one Markdown file, made once.
const std::string& ExportedNotes() {
    // Built from the same base folder that BM_FindOurs indexes, so both sides search the same
    // notes. The file lies directly in Root, where no call of Fresh clears it.
    static std::string file = [] {
        std::vector<tsy::TPlainNote> all;
        for (const std::string& layer : LayerFiles(Base<Ours>()))
            for (tsy::TPlainNote& n : tsy::ReadLayerNotes(layer)) all.push_back(std::move(n));
        const std::string f = Root() + "/all-notes.md";
        tsy::ExportMarkdownFile(all, f);
        return f;
    }();
    return file;
}

// Words to find: in no note (every byte is looked at), and in every note (every note listed).
constexpr const char* kNowhere = "innkeeper";
// Each body cycles through the alphabet for at least 1,024 letters, so a run of neighbouring
// letters such as this occurs in all of them. A doubled letter, as in the other word, never does.
constexpr const char* kEverywhere = "hijklm";

void BM_FindOurs(benchmark::State& state, const char* word) {
    tsy::TNoteIndex index;
    index.SetLayers(LayerFiles(Base<Ours>()));
    const auto read0 = Clock::now();
    // The first Refresh reads all the layers. It is reported as a counter of its own and kept out
    // of the search time.
    index.Refresh();
    state.counters["index read ms"] = 1e3 * Since(read0);
    // Guards the comparison: an index that lacks notes would make the searches look too fast.
    if (index.NoteCount() != static_cast<size_t>(kNotes)) throw std::runtime_error("index");
    double total = 0;
    size_t hits = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // Part of the timed search on purpose, as it is the check for changed files.
        index.Refresh();
        index.Find(word, tsy::NoteHitsListed, &hits); // as the window lists them
        const double s = Since(t0);
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["notes found"] = static_cast<double>(hits);
    Record(state, std::string("find-") + word + "/ours", total);
}

void BM_FindGrep(benchmark::State& state, const char* word) {
    const std::string& file = ExportedNotes();
    const std::string count = Root() + "/grep-count.txt";
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
    double total = 0;
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        // The actions apply in the child only: its standard output goes to the count file, which
        // is emptied for each run.
        posix_spawn_file_actions_init(&actions);
        // Not /dev/null: grep stops at the first match when nobody reads its output.
        posix_spawn_file_actions_addopen(&actions, 1, count.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // -F takes the word as plain text, not as a pattern, and -c prints the number of matching
        // lines. The list must end with a null pointer.
        const char* argv[] = {"grep", "-c", "-F", word, file.c_str(), nullptr};
        const auto t0 = Clock::now();
        pid_t pid = 0;
        // posix_spawnp looks grep up in PATH and returns an error number, with 0 for success.
        if (posix_spawnp(&pid, "grep", &actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
            throw std::runtime_error("grep");
        int status = 0;
        // The time includes starting grep and waiting for its end. An exit status of 1 is a normal
        // outcome here: grep gives it when no line matches, as for kNowhere.
        waitpid(pid, &status, 0);
        const double s = Since(t0);
        posix_spawn_file_actions_destroy(&actions);
        state.SetIterationTime(s);
        total += s;
    }
    Record(state, std::string("find-") + word + "/grep", total);
}

void Register() {
    // UseManualTime makes the library report the times given to SetIterationTime. The fixed count
    // keeps it from repeating the slow phases until it has enough samples.
    auto opts = [](benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5); };
    // The trailing arguments are passed on to the benchmark function and form the keys in Seconds.
    // main looks these keys up by the same spelling, so a changed name makes its row disappear
    // from the tables.
    opts(benchmark::RegisterBenchmark("Append/Ours", BM_Append<Ours>, "ours"));
    opts(benchmark::RegisterBenchmark("Append/Sqlite", BM_Append<Sqlite>, "sqlite"));
    opts(benchmark::RegisterBenchmark("Read/Ours", BM_Read<Ours>, "ours"));
    opts(benchmark::RegisterBenchmark("Read/Sqlite", BM_Read<Sqlite>, "sqlite"));
    opts(benchmark::RegisterBenchmark("Append/SqliteOneTransaction", BM_Append<SqliteOneTransaction>, "sqlite-1tx"));
    opts(benchmark::RegisterBenchmark("Read/SqliteOneTransaction", BM_Read<SqliteOneTransaction>, "sqlite-1tx"));
    opts(benchmark::RegisterBenchmark("RewriteTenth/SqliteOneTransaction",
                                      BM_Change<SqliteOneTransaction, SqliteOneTransaction::RewriteTenth>, "rewrite",
                                      "sqlite-1tx"));
    opts(benchmark::RegisterBenchmark("DeleteSeventh/SqliteOneTransaction",
                                      BM_Change<SqliteOneTransaction, SqliteOneTransaction::DeleteSeventh>, "delete",
                                      "sqlite-1tx"));
    opts(benchmark::RegisterBenchmark("Read/SqliteOpenEach", BM_Read<SqliteOpenEach>, "sqlite-open-each"));
    opts(benchmark::RegisterBenchmark("RewriteTenth/Ours", BM_Change<Ours, Ours::RewriteTenth>, "rewrite", "ours"));
    opts(benchmark::RegisterBenchmark("RewriteTenth/Sqlite", BM_Change<Sqlite, Sqlite::RewriteTenth>, "rewrite", "sqlite"));
    opts(benchmark::RegisterBenchmark("DeleteSeventh/Ours", BM_Change<Ours, Ours::DeleteSeventh>, "delete", "ours"));
    opts(benchmark::RegisterBenchmark("DeleteSeventh/Sqlite", BM_Change<Sqlite, Sqlite::DeleteSeventh>, "delete", "sqlite"));
    auto find = [](benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20); };
    for (const char* word : {kNowhere, kEverywhere}) {
        find(benchmark::RegisterBenchmark((std::string("Find/Ours/") + word).c_str(), BM_FindOurs, word));
        find(benchmark::RegisterBenchmark((std::string("Find/Grep/") + word).c_str(), BM_FindGrep, word));
    }
}

} // namespace

int main(int argc, char** argv) {
    // The library takes its own flags out of argv here, such as a filter that selects which
    // benchmarks run.
    benchmark::Initialize(&argc, argv);
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& s = Seconds();
    for (const char* peer : {"sqlite", "sqlite-1tx"}) {
        std::printf("\nours / %s (time per run, lower is better for ours):\n",
                    std::string(peer) == "sqlite" ? "sqlite, a transaction per operation" : "sqlite, one transaction");
        for (const char* phase : {"append", "read", "rewrite", "delete"}) {
            const std::string p(phase), q = p + "/" + peer;
            // A row needs both sides. Testing with count also keeps the indexing below from adding
            // empty entries and dividing by zero. A ratio under 1 means the note store was faster.
            if (s.count(p + "/ours") && s.count(q))
                std::printf("  %-8s %8.1f ms / %8.1f ms = %.2f\n", phase, 1e3 * s[p + "/ours"], 1e3 * s[q],
                            s[p + "/ours"] / s[q]);
        }
    }
    std::printf("\nFind in Notes / grep -c -F (time per search):\n");
    for (const char* word : {kNowhere, kEverywhere}) {
        const std::string p = std::string("find-") + word;
        if (s.count(p + "/ours") && s.count(p + "/grep"))
            std::printf("  %-10s %8.2f ms / %8.2f ms = %.2f\n", word, 1e3 * s[p + "/ours"], 1e3 * s[p + "/grep"],
                        s[p + "/ours"] / s[p + "/grep"]);
    }
    // SQLite opened for each read is compared for this one phase only, so it stands outside the
    // loop over the peers.
    if (s.count("read/ours") && s.count("read/sqlite-open-each"))
        std::printf("  %-8s %8.1f ms / %8.1f ms = %.2f  (SQLite opened for every read)\n", "read", 1e3 * s["read/ours"],
                    1e3 * s["read/sqlite-open-each"], s["read/ours"] / s["read/sqlite-open-each"]);
    return 0;
}
