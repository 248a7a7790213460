// mojitan-curriculum: builds the programs' data folder from the sources.
//
//   mojitan-curriculum --kanjivg DIR --kanjidic FILE --edict FILE --out DIR
//                      --report FILE --worst FILE --sheets DIR [--threads N]
//                      [--typeface FAMILY --style STYLE]
//
// The strokes are fitted to the typeface named (Klee One SemiBold unless told), and the
// folder names it in its typeface file, so that the programs draw with exactly that face.
//
// For every kanji of grades 1–6: KanjiVG's strokes and an example word, fitted onto the model
// glyph, written as its stroke data file, loaded back with the programs' own loader and
// measured. Bad input is left out and named in the report. Exits 1 when the data misses a
// quality threshold, 2 when it cannot be made at all.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared/files/cp932.h"
#include "shared/files/failure.h"
#include "shared/files/file_table.h"
#include "shared/lists/item_reader.h"
#include "shared/screen/typeface.h"
#include "shared/strokes/kanji_strokes.h"
#include "tools/curriculum/checks/independent_judge.h"
#include "tools/curriculum/checks/quality.h"
#include "tools/curriculum/checks/stroke_tracer.h"
#include "tools/curriculum/fitting/stroke_fitting.h"
#include "tools/curriculum/fitting/stroke_sampling.h"
#include "tools/curriculum/glyph/glyph_ink.h"
#include "tools/curriculum/output/attribution.h"
#include "tools/curriculum/output/contact_sheet.h"
#include "tools/curriculum/output/data_files.h"
#include "tools/curriculum/output/pictures.h"
#include "tools/curriculum/output/stroke_order_sheet.h"
#include "tools/curriculum/sources/categories.h"
#include "tools/curriculum/sources/edict.h"
#include "tools/curriculum/sources/example_word.h"
#include "tools/curriculum/sources/kanjidic.h"
#include "tools/curriculum/sources/kanjivg.h"
#include "tools/curriculum/sources/utf8_text.h"

namespace fs = std::filesystem;
using namespace mojitan;
using namespace mojitan::curriculum;

namespace {

// The elementary-school grade table has this many kanji.
constexpr std::size_t GRADE_KANJI_COUNT = 1026;
const fs::path KANJI_FOLDER = u8"漢字データ";

struct Options {
    fs::path kanjiVg, kanjidic, edict, out, report, worst, sheets;
    int threads = 0;
    TypefaceName typeface = defaultTypefaceName();
};

[[noreturn]] void usage(const std::string& problem) {
    std::cerr << "mojitan-curriculum: " << problem << "\n"
              << "usage: mojitan-curriculum --kanjivg DIR --kanjidic FILE --edict FILE --out DIR"
                 " --report FILE --worst FILE --sheets DIR [--threads N] [--typeface FAMILY --style STYLE]\n";
    std::exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options o;
    std::string family, style;
    std::map<std::string, fs::path*> paths{{"--kanjivg", &o.kanjiVg}, {"--kanjidic", &o.kanjidic},
                                           {"--edict", &o.edict},     {"--out", &o.out},
                                           {"--report", &o.report},   {"--worst", &o.worst},
                                           {"--sheets", &o.sheets}};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) usage(name + " needs a value");
        std::string value = argv[++i];
        if (auto p = paths.find(name); p != paths.end()) {
            *p->second = value;
        } else if (name == "--threads") {
            try {
                o.threads = std::stoi(value);
            } catch (const std::exception&) {
                usage("--threads needs a number");
            }
            if (o.threads < 1) usage("--threads needs a number of at least 1");
        } else if (name == "--typeface" || name == "--style") {
            // One line each in the typeface file, which has no way to hold a line end.
            if (value.empty() || value.find_first_of("\r\n") != std::string::npos)
                usage(name + " needs a name on one line");
            (name == "--typeface" ? family : style) = value;
        } else {
            usage("unknown option " + name);
        }
    }
    if (!family.empty() || !style.empty()) {
        if (family.empty() || style.empty()) usage("--typeface and --style go together");
        o.typeface = {family, style, typefacePackage(family)};
    }
    for (const auto& [name, path] : paths) {
        if (path->empty()) usage(name + " is missing");
        *path = fs::absolute(*path);
    }
    if (o.threads == 0) o.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
    return o;
}

// Runs work(i) for i in [0, count) on `threads` threads.
template <typename Work>
void parallelFor(std::size_t count, int threads, Work work) {
    std::atomic<std::size_t> next{0};
    auto run = [&] {
        for (std::size_t i = next++; i < count; i = next++) work(i);
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
}

std::string packageVersion(const fs::path& packageDir) {
    std::ifstream in(packageDir / "package.json");
    nlohmann::json package = nlohmann::json::parse(in, nullptr, false);
    if (package.is_discarded() || !package.contains("version") || !package["version"].is_string()) return "unknown";
    return package["version"].get<std::string>();
}

// What happened to one kanji on its way into the data.
struct KanjiWork {
    const KanjidicEntry* entry = nullptr;
    KanjiSource source;
    std::string problem;  // set: left out
    bool ownReading = false;  // the example word is the kanji alone
    FittedKanji fitted;
    KanjiStrokes loaded;
};

// Whether the fitted strokes keep to the limits of the data file and the writing area.
std::string strokeLimitProblem(const FittedKanji& fitted) {
    if (fitted.strokes.size() > static_cast<std::size_t>(MAX_STROKES))
        return "more than " + std::to_string(MAX_STROKES) + " strokes";
    for (std::size_t s = 0; s < fitted.strokes.size(); ++s) {
        const Polyline& stroke = fitted.strokes[s];
        std::string which = "fitted stroke " + std::to_string(s + 1);
        if (stroke.size() < 2 || stroke.size() > static_cast<std::size_t>(MAX_POINTS_PER_STROKE))
            return which + " has " + std::to_string(stroke.size()) + " points";
        for (const Point2& p : stroke)
            // Every point in the writing area of the main screen.
            if (!(p.x >= layout::WRITING_AREA_LEFT && p.x <= layout::WRITING_AREA_RIGHT &&
                  p.y >= layout::WRITING_AREA_TOP && p.y <= layout::WRITING_AREA_BOTTOM))
                return which + " leaves the writing area at (" + coordinateText(p.x) + ", " + coordinateText(p.y) + ")";
    }
    return {};
}

// Loads the written file back exactly as the programs will, and checks that it holds what
// was meant: the same strokes, points, example word and reading.
std::string loadBack(KanjiWork& work) {
    const std::string kanji = toCp932(work.source.kanji);
    try {
        work.loaded.clear();
        loadKanjiStrokes(work.loaded, kanji);
        std::string word = readItem(STROKE_FILE_NUMBER);
        std::string reading = readItem(STROKE_FILE_NUMBER);
        closeAllFiles();
        if (work.loaded.strokeCount != static_cast<int>(work.fitted.strokes.size()))
            return "the written file loads " + std::to_string(work.loaded.strokeCount) + " strokes";
        for (int s = 1; s <= work.loaded.strokeCount; ++s) {
            const Polyline& stroke = work.fitted.strokes[static_cast<std::size_t>(s - 1)];
            for (int j = 1; j <= static_cast<int>(stroke.size()); ++j) {
                const StrokePoint& p = work.loaded.point(s, j);
                const Point2& q = stroke[static_cast<std::size_t>(j - 1)];
                if (std::abs(p.x - q.x) > 0.051 || std::abs(p.y - q.y) > 0.051)
                    return "the written file loads another point " + std::to_string(j) + " of stroke " +
                           std::to_string(s);
            }
            if (work.loaded.point(s, static_cast<int>(stroke.size()) + 1).x != END_OF_STROKE)
                return "the written file loads more points in stroke " + std::to_string(s);
        }
        if (word != toCp932(work.source.exampleWord) || reading != toCp932(work.source.reading))
            return "the written file loads another example word or reading";
    } catch (const Failure& f) {
        closeAllFiles();
        return "the written file does not load: failure " + std::to_string(f.number()) + " (" + f.what() + ")";
    }
    return {};
}

// Loads every written file back as the programs do, from the output folder as the current
// folder. That happens in a child process, so the generator's own current folder never
// changes (other code of this process may hold relative paths). A file that does not load
// back as meant gets its problem.
void loadBackAll(const fs::path& out, std::vector<KanjiWork>& works) {
    static_assert(std::is_trivially_copyable_v<KanjiStrokes>);
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("cannot load the files back: no pipe");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot load the files back: no child process");
    if (child == 0) {
        close(channel[0]);
        std::string answer;
        if (chdir(out.c_str()) != 0) _exit(3);
        for (KanjiWork& w : works) {
            if (!w.problem.empty()) continue;
            const std::string problem = loadBack(w);
            const std::uint32_t size = static_cast<std::uint32_t>(problem.size());
            answer.append(reinterpret_cast<const char*>(&size), sizeof size).append(problem);
            answer.append(reinterpret_cast<const char*>(&w.loaded), sizeof w.loaded);
        }
        for (size_t done = 0; done < answer.size();) {
            const ssize_t n = write(channel[1], answer.data() + done, answer.size() - done);
            if (n <= 0) _exit(4);
            done += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string answer;
    char buffer[65536];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot load the files back from " + out.string());
    size_t at = 0;
    for (KanjiWork& w : works) {
        if (!w.problem.empty()) continue;
        std::uint32_t size = 0;
        if (at + sizeof size > answer.size()) throw std::runtime_error("the files' load-back ended early");
        std::memcpy(&size, answer.data() + at, sizeof size);
        at += sizeof size;
        if (at + size + sizeof w.loaded > answer.size()) throw std::runtime_error("the files' load-back ended early");
        w.problem.assign(answer, at, size);
        at += size;
        std::memcpy(&w.loaded, answer.data() + at, sizeof w.loaded);
        at += sizeof w.loaded;
    }
}

// Whether a file name is one this generator writes or left behind: a stroke data file or a
// list file ("<kanji>.txt", "3年生①.txt"), or a temporary file of an interrupted run. Only
// these are ever removed, so pointing --out at a folder with other files loses none of them.
bool generatedName(const fs::path& name, bool kanjiFolder) {
    const std::string text = name.string();
    if (text.find(".tmp-") != std::string::npos) return true;
    if (name.extension() != ".txt") return false;
    const std::string stem = name.stem().string();
    if (kanjiFolder) {
        try {
            return decodeUtf8(stem).size() == 1;
        } catch (const std::invalid_argument&) {
            return false;
        }
    }
    return stem.size() > 1 && stem[0] >= '1' && stem[0] <= '6' && stem.substr(1).starts_with("年生");
}

// Removes what an earlier run left that this run did not write (a kanji now left out, a
// category that no longer exists, a temporary file of an interrupted run).
void removeStale(const fs::path& folder, const std::set<fs::path>& written, bool kanjiFolder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        const fs::path name = e.path().filename();
        if (e.is_regular_file() && !written.contains(name) && generatedName(name, kanjiFolder)) fs::remove(e.path());
    }
}

// The stroke-order sheet of every category, and a review sheet of the strokes the tracer
// fails (with the tracer's points); sheets of an earlier run that this one did not write go.
void writeSheets(const fs::path& folder, const std::vector<Category>& categories,
                 const std::vector<std::string>& kanji, const std::vector<KanjiStrokes>& loaded,
                 const std::vector<KanjiQuality>& qualities) {
    fs::create_directories(folder);
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < kanji.size(); ++i) index[kanji[i]] = i;
    std::set<fs::path> written;
    for (const Category& c : categories) {
        std::vector<SheetKanji> tiles;
        for (const std::string& k : c.kanji)
            if (auto i = index.find(k); i != index.end()) tiles.push_back({k, &loaded[i->second], nullptr, {}});
        const fs::path name = fs::path(c.name + ".png");
        writeStrokeOrderSheet(folder / name, c.name + " (" + std::to_string(tiles.size()) + "字)", tiles);
        written.insert(name);
    }
    std::vector<SheetKanji> review;
    for (std::size_t i = 0; i < qualities.size(); ++i) {
        SheetKanji tile{kanji[i], &loaded[i], &qualities[i].tracer, {}};
        for (std::size_t k = 0; k < qualities[i].traces.size(); ++k) {
            const StrokeTrace& t = qualities[i].traces[k];
            if (!t.startPasses() || !t.endPasses() || t.wrongOrderPasses || t.retraces())
                tile.marked.push_back(static_cast<int>(k + 1));
        }
        if (!tile.marked.empty()) review.push_back(std::move(tile));
    }
    const fs::path reviewName = "tracer-review.png";
    writeStrokeOrderSheet(folder / reviewName,
                          "点検 (" + std::to_string(review.size()) + "字): 緑 押す 赤 離す", review);
    written.insert(reviewName);
    // The second judge's failures, with its own press and release at KanjiVG's ends.
    std::vector<std::vector<TracerPoints>> judgePoints(qualities.size());
    std::vector<SheetKanji> judgeReview;
    for (std::size_t i = 0; i < qualities.size(); ++i) {
        SheetKanji tile{kanji[i], &loaded[i], &judgePoints[i], {}};
        for (std::size_t k = 0; k < qualities[i].judged.size(); ++k) {
            const JudgedStroke& j = qualities[i].judged[k];
            judgePoints[i].push_back({j.press, j.release});
            if (!j.passes()) tile.marked.push_back(static_cast<int>(k + 1));
        }
        if (!tile.marked.empty()) judgeReview.push_back(std::move(tile));
    }
    const fs::path judgeReviewName = "judge-review.png";
    writeStrokeOrderSheet(folder / judgeReviewName,
                          "第二の点検 (" + std::to_string(judgeReview.size()) + "字): 緑 押す 赤 離す", judgeReview);
    written.insert(judgeReviewName);
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() == ".png" && !written.contains(e.path().filename()))
            fs::remove(e.path());
}

// The grade table order: grade by grade, each sorted like the official table.
std::vector<const KanjidicEntry*> inGradeTableOrder(const std::vector<KanjidicEntry>& grades) {
    std::vector<const KanjidicEntry*> ordered;
    for (const KanjidicEntry& e : grades) ordered.push_back(&e);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const KanjidicEntry* a, const KanjidicEntry* b) { return a->grade < b->grade; });
    for (int grade = 1; grade <= 6; ++grade) {
        auto first = std::find_if(ordered.begin(), ordered.end(), [&](auto* e) { return e->grade == grade; });
        auto last = std::find_if(first, ordered.end(), [&](auto* e) { return e->grade != grade; });
        std::vector<const KanjidicEntry*> part(first, last);
        sortLikeGradeTable(part);
        std::copy(part.begin(), part.end(), first);
    }

    return ordered;
}

// One kanji's strokes from KanjiVG and its example word; a problem leaves it out.
void prepareKanji(KanjiWork& w, const KanjidicEntry* entry, const Options& options, const ExampleWordChooser& chooser) {
    w.entry = entry;
    w.source.kanji = w.entry->kanji;
    w.source.grade = w.entry->grade;
    w.source.strokeCount = w.entry->strokeCount;
    std::u32string code = decodeUtf8(w.entry->kanji);
    if (code.size() != 1) {
        w.problem = "not a single character";
        return;
    }
    try {
        if (toCp932(w.entry->kanji).size() != 2) throw std::invalid_argument("not double-byte");
    } catch (const std::invalid_argument&) {
        w.problem = "not a double-byte character of CP932, so no program could name its file";
        return;
    }
    KanjiVgStrokes strokes = readKanjiVgStrokes(options.kanjiVg, code[0]);
    if (!strokes.ok) {
        w.problem = strokes.problem;
        return;
    }
    if (static_cast<int>(strokes.strokes.size()) != w.entry->strokeCount) {
        w.problem = "KanjiVG has " + std::to_string(strokes.strokes.size()) + " strokes, KANJIDIC2 " +
                    std::to_string(w.entry->strokeCount);
        return;
    }
    w.source.strokes = std::move(strokes.strokes);
    std::optional<ExampleWord> word = chooser.choose(*w.entry);
    if (!word) {
        w.problem = "no usable example word";
        return;
    }
    w.source.exampleWord = word->word;
    w.source.reading = word->reading;
    w.ownReading = !word->fromDictionary;
}

// Every kanji still in onto its model glyph, checked against the limits of the data files.
void fitAll(std::vector<KanjiWork>& works, int threads) {
    std::vector<KanjiSource> toFit;
    std::vector<std::size_t> fitIndex;
    for (std::size_t i = 0; i < works.size(); ++i)
        if (works[i].problem.empty()) {
            toFit.push_back(works[i].source);
            fitIndex.push_back(i);
        }
    std::vector<FittedKanji> fitted = fitKanjiList(toFit, strokesFailingTracer, threads);
    for (std::size_t k = 0; k < fitIndex.size(); ++k) {
        KanjiWork& w = works[fitIndex[k]];
        w.fitted = std::move(fitted[k]);
        if (!w.fitted.ok) w.problem = w.fitted.problem.empty() ? "the strokes cannot be fitted" : w.fitted.problem;
        else if (std::string p = strokeLimitProblem(w.fitted); !p.empty()) w.problem = p;
    }
}

// The stroke data files, each loaded back as the programs load it; stale ones removed.
void writeStrokeFiles(const fs::path& out, std::vector<KanjiWork>& works, int threads) {
    fs::create_directories(out / KANJI_FOLDER);
    std::set<fs::path> writtenKanjiFiles;
    parallelFor(works.size(), threads, [&](std::size_t i) {
        KanjiWork& w = works[i];
        if (!w.problem.empty()) return;
        try {
            writeFileAtomically(out / KANJI_FOLDER / fs::path(w.source.kanji + ".txt"),
                                kanjiDataFileBytes(strokeLines(w.fitted), w.source.exampleWord, w.source.reading));
        } catch (const std::exception& e) {
            w.problem = e.what();
        }
    });
    loadBackAll(out, works);
    for (KanjiWork& w : works)
        if (w.problem.empty()) writtenKanjiFiles.insert(fs::path(w.source.kanji + ".txt"));
    removeStale(out / KANJI_FOLDER, writtenKanjiFiles, true);

}

// The category list and its lists, the set-up screens' pictures and the attribution; stale
// files of an earlier run removed. Returns the categories.
std::vector<Category> writeListsAndPictures(const Options& options, const std::vector<const KanjidicEntry*>& included,
                                            const Kanjidic& kanjidic, const Edict& edict) {
    std::set<fs::path> writtenTopFiles;
    std::vector<Category> categories = makeCategories(included);
    std::vector<std::string> names;
    for (const Category& c : categories) {
        names.push_back(c.name);
        fs::path file = fs::path(c.name + ".txt");
        writeFileAtomically(options.out / file, listFileBytes(c.kanji));
        writtenTopFiles.insert(file);
    }
    writeFileAtomically(options.out / u8"種類.txt", listFileBytes(names));
    writtenTopFiles.insert(u8"種類.txt");

    // Pictures and attribution.
    Typeface& typeface = Typeface::programTypeface();
    writeBmp(drawPcNumberPicture(typeface), options.out / "pa1.bmp");
    writeBmp(drawDrivePicture(typeface), options.out / "pa2.bmp");
    SourceVersions versions{packageVersion(options.kanjiVg),
                            kanjidic.databaseVersion + " of " + kanjidic.dateOfCreation, edict.created,
                            typeface.familyName(), fs::path(typeface.filePath()).filename().string()};
    writeFileAtomically(options.out / "ATTRIBUTION.txt", attributionText(versions));
    writeFileAtomically(options.out / TYPEFACE_FILE, typefaceFileText(typeface.name()));
    for (const char* f : {"pa1.bmp", "pa2.bmp", "ATTRIBUTION.txt", TYPEFACE_FILE}) writtenTopFiles.insert(f);
    writtenTopFiles.insert(KANJI_FOLDER);
    removeStale(options.out, writtenTopFiles, false);

    return categories;
}

int generate(const Options& options) {
    // Before any glyph is drawn: the strokes are fitted to this face and no other.
    Typeface::chooseProgramTypeface(options.typeface);
    const auto started = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    // Sources.
    const Kanjidic kanjidic = readKanjidic(options.kanjidic);
    const std::vector<KanjidicEntry> grades = gradeKanji(kanjidic.entries);
    const Edict edict = readEdict(options.edict);
    const ExampleWordChooser chooser(edict.entries, kanjidic.entries);
    if (!fs::is_directory(options.kanjiVg / "dist" / "main"))
        throw std::runtime_error("KanjiVG is not installed at " + options.kanjiVg.string() + " (run `make setup`)");
    const Typeface& typeface = Typeface::programTypeface();
    std::cout << "typeface: " << typeface.familyName() << " " << typeface.styleName() << " ("
              << fs::path(typeface.filePath()).filename().string() << ")\n";
    std::cout << "sources: " << grades.size() << " grade kanji (KANJIDIC2 " << kanjidic.databaseVersion << "), "
              << edict.entries.size() << " EDICT entries, KanjiVG " << packageVersion(options.kanjiVg) << "; "
              << options.threads << " threads\n";

    const std::vector<const KanjidicEntry*> ordered = inGradeTableOrder(grades);

    // Strokes and example words, per kanji.
    std::vector<KanjiWork> works(ordered.size());
    parallelFor(works.size(), options.threads, [&](std::size_t i) { prepareKanji(works[i], ordered[i], options, chooser); });
    std::cout << "sources and example words ready after " << seconds() << " s\n";
    std::string ownReadings;
    for (const KanjiWork& w : works)
        if (w.ownReading) ownReadings += " " + w.source.kanji + " " + w.source.reading;
    if (!ownReadings.empty())
        std::cout << "no dictionary word fits, the kanji with its own reading:" << ownReadings << "\n";

    fitAll(works, options.threads);
    std::cout << "fitted after " << seconds() << " s\n";

    writeStrokeFiles(options.out, works, options.threads);

    // What made it in, in order; what did not, and why.
    std::vector<const KanjidicEntry*> included;
    std::vector<std::string> includedKanji;
    std::vector<KanjiStrokes> loaded;
    std::vector<const FittedKanji*> includedFits;
    std::vector<std::vector<Polyline>> includedSources;
    std::vector<LeftOutKanji> leftOut;
    for (KanjiWork& w : works) {
        if (w.problem.empty()) {
            included.push_back(w.entry);
            includedKanji.push_back(w.source.kanji);
            loaded.push_back(w.loaded);
            includedFits.push_back(&w.fitted);
            includedSources.push_back(w.source.strokes);
        } else {
            leftOut.push_back({w.source.kanji, w.problem});
        }
    }

    const std::vector<Category> categories = writeListsAndPictures(options, included, kanjidic, edict);

    // Quality of what was written.
    std::vector<KanjiQuality> qualities = measureKanjiList(includedKanji, loaded, options.threads);
    for (std::size_t i = 0; i < qualities.size(); ++i) {
        qualities[i].tracer = includedFits[i]->tracer;
        qualities[i].traces = judgeTracer(loaded[i], includedFits[i]->tracer, includedFits[i]->mapped);
    }
    std::cout << "measured after " << seconds() << " s\n";
    const std::vector<KanjiJudgement> judged = judgeKanjiList(includedKanji, includedSources, loaded, options.threads);
    for (std::size_t i = 0; i < qualities.size(); ++i) qualities[i].judged = judged[i].strokes;
    std::cout << "judged after " << seconds() << " s\n";
    const double elapsed = seconds();
    QualitySummary summary = writeQualityReport(options.report, qualities, leftOut, elapsed);
    writeContactSheet(options.worst, qualities, loaded, worstKanji(qualities));
    writeSheets(options.sheets, categories, includedKanji, loaded, qualities);

    std::printf("%zu kanji in %zu categories, %zu left out; skeleton painted median %.1f%%, p5 %.1f%%; "
                "paint off the ink median %.1f%%, p95 %.1f%%; %d kanji with a stroke end off the ink; %.1f s\n",
                included.size(), categories.size(), leftOut.size(), 100 * summary.coverageMedian,
                100 * summary.coverageP5, 100 * summary.offInkMedian, 100 * summary.offInkP95,
                summary.kanjiWithEndsOffInk, seconds());
    std::printf("correct tracer passes %d of %d strokes; %d strokes fail a tracer or retrace, %d of them listed "
                "exceptions; %d strokes retrace\n",
                summary.tracerPasses, summary.strokesJudged, summary.tracerFailsListed + summary.tracerFailsUnlisted,
                summary.tracerFailsListed, summary.strokesRetracing);
    std::printf("second judge passes %d of %d strokes; %d presses or run-backs fail, %d of them listed exceptions; "
                "%d releases fail, %d of them not listed; %d strokes run back up another\n",
                summary.judgePasses, summary.judgeStrokes, summary.judgeFailsListed + summary.judgeFailsUnlisted,
                summary.judgeFailsListed, summary.judgeReleaseFails, summary.judgeReleaseFailsUnlisted,
                summary.strokesRunningBack);
    for (const LeftOutKanji& l : leftOut) std::printf("  left out %s: %s\n", l.kanji.c_str(), l.problem.c_str());

    // Left-out kanji are bad input, named in the report (and caught by the data's tests);
    // the generator itself fails only when the fit of what it wrote misses a threshold.
    if (grades.size() != GRADE_KANJI_COUNT)
        std::fprintf(stderr, "mojitan-curriculum: warning: KANJIDIC2 lists %zu grade kanji, not %zu\n",
                     grades.size(), GRADE_KANJI_COUNT);
    if (included.size() != GRADE_KANJI_COUNT)
        std::fprintf(stderr, "mojitan-curriculum: warning: %zu of the %zu grade kanji are in the data\n",
                     included.size(), GRADE_KANJI_COUNT);
    if (!summary.thresholdsMet()) {
        std::fprintf(stderr, "mojitan-curriculum: the stroke data misses a quality threshold; see %s\n",
                     options.report.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    try {
        return generate(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mojitan-curriculum: %s\n", e.what());
        return 2;
    }
}
