/*
 * Reads and writes edit lists as JSON project files. Reading parses the text, checks the keys and
 * the version, resolves the source, builds the edits in order and then checks the whole list
 * against the clip's length; a ProjectError thrown on the way becomes the caller's error text in
 * readProject. Writing builds one JSON tree, which is either laid out by hand for the file or
 * dumped on one line. The two directions must agree on the keys, on paths relative to the
 * project's folder and on what counts as a catalogue title, or a saved list would not read back
 * the same.
 */
#include "editing/ProjectFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <type_traits>

#include "editing/AtomicWrite.h"
#include "editing/EditListCheck.h"
#include "editing/SourceClip.h"
#include "music/Catalogue.h"

namespace velora::editing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

std::string inQuotes(const std::string& text) {
    return "\u201c" + text + "\u201d";
}

// What is wrong with the file, as the sentence readProject gives.
struct ProjectError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The kinds as the file names them, in EditKind's order.
constexpr std::initializer_list<const char*> kEditKeys = {"speed", "curve",  "reverse",
                                                          "trim",  "filter", "music"};

// The match is exact and case-sensitive, so "Speed" is not the edit "speed".
bool isOneOf(const std::string& key, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&key](const char* name) { return key == name; });
}

// Reads one project file; each failure throws the sentence that names the file and the place.
class ProjectReader {
  public:
    // Messages show just the file's last name part, while the folder is made absolute here, so
    // that paths inside the project are resolved against the project's place and not the current
    // directory.
    explicit ProjectReader(const std::string& path)
        : file_(inQuotes(fs::path(path).filename().string())),
          folder_(fs::absolute(path).parent_path()) {}

    // The order matters: the shape and the version are settled before an edit is read, and the
    // list is checked as a whole at the end, because that check needs the clip's length as well as
    // the edits.
    EditList read(const std::string& text) {
        const Json root = parse(text);
        if (!root.is_object()) {
            throw ProjectError(file_ +
                               " is not a Velora project: it holds no {\"velora\": \u2026} "
                               "object.");
        }
        // Unknown keys are refused rather than skipped. A misspelt "edit" would otherwise open as
        // a project with no edits and no sign that something was lost.
        for (const auto& item : root.items()) {
            if (!isOneOf(item.key(), {"velora", "source", "edits"})) {
                throw ProjectError(file_ + ": unknown key " + inQuotes(item.key()) +
                                   " at the top level.");
            }
        }
        checkVersion(root);
        EditList list;
        list.source = readSource(root);
        // The key may be left out; the list is then empty, and the source is still measured and
        // checked.
        if (root.contains("edits")) {
            const Json& edits = root["edits"];
            if (!edits.is_array()) {
                throw ProjectError(file_ + ": \u201cedits\u201d must be a list of edits.");
            }
            for (size_t i = 0; i < edits.size(); ++i) {
                list.edits.push_back(readEdit(edits[i], i));
            }
        }
        std::string reason;
        const std::optional<double> seconds = sourceClipSeconds(list.source, &reason);
        if (!seconds) {
            throw ProjectError("The source clip of " + file_ + " cannot be edited: " + reason);
        }
        // The problem carries the index of the edit it concerns, which gives both the number and
        // the kind in the message, such as "edit 2 (trim)" for index 1.
        if (std::optional<EditListProblem> problem = checkEditList(list, *seconds)) {
            throw ProjectError(where(problem->editIndex) + " (" +
                               keyOf(list.edits[problem->editIndex]) + "): " + problem->reason);
        }
        return list;
    }

  private:
    Json parse(const std::string& text) const {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& error) {
            // The parser's byte position counts from 1, with 0 for none, and can lie past the end,
            // hence the shift and the clamp. For an opening brace, a newline, two spaces and a
            // stray x, the byte is 5 and the offset 4. One newline lies before it, so the line is
            // 2; that newline is at 1, so the column is 4 - 1 = 3.
            const size_t offset =
                std::min<size_t>(error.byte > 0 ? error.byte - 1 : 0, text.size());
            const size_t line = 1 + std::count(text.begin(), text.begin() + offset, '\n');
            // The search starts one before the offset, so that a newline at the offset itself is
            // not taken for the start of its line. At offset 0 there is nothing before it, and the
            // column below is set to 1 whatever this finds.
            const size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
            const size_t column =
                lineStart == std::string::npos || offset == 0 ? offset + 1 : offset - lineStart;
            throw ProjectError(file_ + " is not a Velora project: it is not valid JSON (line " +
                               std::to_string(line) + ", column " + std::to_string(column) + ").");
        }
    }

    // Accepts whole numbers from 1 up to kProjectVersion. A number written as 1.0 is refused,
    // because the parser holds it as floating point.
    void checkVersion(const Json& root) const {
        if (!root.contains("velora")) {
            throw ProjectError(file_ +
                               " is not a Velora project: it has no \u201cvelora\u201d "
                               "version.");
        }
        const Json& version = root["velora"];
        // The type is tested first, so get runs on an integer and cannot throw the library's own
        // type error.
        if (!version.is_number_integer() || version.get<long long>() < 1) {
            throw ProjectError(file_ +
                               ": \u201cvelora\u201d must be the project version, a "
                               "whole number from 1.");
        }
        if (version.get<long long>() > kProjectVersion) {
            throw ProjectError(file_ + " was saved by a newer Velora (project version " +
                               std::to_string(version.get<long long>()) + "); this one opens " +
                               "version " + std::to_string(kProjectVersion) + ".");
        }
    }

    std::string readSource(const Json& root) const {
        // The tests run in this order because a const object must not be indexed by a key it
        // lacks, and get would throw on a value that is not a string.
        if (!root.contains("source") || !root["source"].is_string() ||
            root["source"].get<std::string>().empty()) {
            throw ProjectError(file_ +
                               " names no source clip: \u201csource\u201d must be the "
                               "clip's path.");
        }
        // The list holds the absolute path from here on; writeProject makes it relative again
        // where it can.
        const std::string source = absolutePath(root["source"].get<std::string>());
        std::error_code status;
        if (!fs::exists(source, status)) {
            throw ProjectError("The source clip of " + file_ + ", " + inQuotes(source) +
                               ", is missing: it may have been moved or deleted since the project "
                               "was saved.");
        }
        return source;
    }

    // Works in two passes: the first finds the one key that names the kind, the second refuses
    // keys which that kind does not take. The value is read after both, so its messages can name
    // the kind.
    Edit readEdit(const Json& entry, size_t index) const {
        if (!entry.is_object()) {
            throw ProjectError(where(index) +
                               ": an edit must be an object such as "
                               "{\"speed\": 0.5}.");
        }
        std::string kind;
        for (const auto& item : entry.items()) {
            const std::string& key = item.key();
            // Other keys are passed over here; allowKeys below judges them once the kind is known.
            if (!isOneOf(key, kEditKeys)) {
                continue;
            }
            if (!kind.empty()) {
                throw ProjectError(where(index) + ": one edit per entry, not both " +
                                   inQuotes(kind) + " and " + inQuotes(key) + ".");
            }
            kind = key;
        }
        // With no kind found, the first key is named as the unknown edit: {"sped": 2} is reported
        // as unknown edit "sped", and {} as an empty edit.
        if (kind.empty()) {
            const std::string first = entry.empty() ? std::string() : entry.begin().key();
            throw ProjectError(where(index) +
                               (first.empty() ? std::string(": the edit is empty")
                                              : ": unknown edit " + inQuotes(first)) +
                               "; an edit is one of speed, curve, reverse, trim, filter, music.");
        }
        const std::string place = where(index) + " (" + kind + ")";
        const Json& value = entry[kind];
        if (kind == "speed" || kind == "curve") {
            allowKeys(entry, place, {kind.c_str(), "smooth"});
        } else {
            allowKeys(entry, place, {kind.c_str()});
        }
        // For the kinds that do not take "smooth", allowKeys has already refused the key, so this
        // gives false.
        const bool siblingSmooth = readSmooth(entry, place);
        if (kind == "speed") {
            return SpeedEdit{number(value, place, "speed"), siblingSmooth};
        }
        if (kind == "curve") {
            return readCurve(value, place, siblingSmooth);
        }
        if (kind == "reverse") {
            // False is refused as well as other types: an entry that is present stands for a
            // reversal.
            if (!value.is_boolean() || !value.get<bool>()) {
                throw ProjectError(place + ": \u201creverse\u201d must be true.");
            }
            return ReverseEdit{};
        }
        if (kind == "trim") {
            // The shape is tested before the numbers are read because number() also takes a bare
            // number, which would pass for both start and end.
            requireObject(value, place, "trim", "{\"start\": 1.5, \"end\": 4.0}");
            allowKeys(value, place, {"start", "end"});
            return TrimEdit{number(value, place, "start"), number(value, place, "end")};
        }
        if (kind == "filter") {
            // The whole entry is passed, not its value, because text() looks the key up itself.
            return FilterEdit{text(entry, place, "filter")};
        }
        // Music is what remains of kEditKeys after the branches above. A kind added to that list
        // needs its own branch before this point, or it would be read as music.
        requireObject(value, place, "music", "{\"track\": \"Golden Hour\"}");
        allowKeys(value, place, {"track"});
        return readMusic(text(value, place, "track"), place);
    }

    // A curve may carry "smooth" beside it or inside it, and true in either place is enough. The
    // preset and the points are both optional here, and this reader does not choose between them.
    CurveEdit readCurve(const Json& value, const std::string& place, bool siblingSmooth) const {
        requireObject(value, place, "curve", "{\"preset\": \"flash-in\"}");
        allowKeys(value, place, {"preset", "points", "smooth"});
        CurveEdit curve;
        curve.smooth = siblingSmooth || readSmooth(value, place);
        if (value.contains("preset")) {
            curve.preset = text(value, place, "preset");
        }
        if (value.contains("points")) {
            const Json& points = value["points"];
            if (!points.is_array()) {
                throw ProjectError(place +
                                   ": \u201cpoints\u201d must be a list of [seconds, "
                                   "speed] pairs.");
            }
            for (const Json& point : points) {
                // The size is tested before the two elements are touched, since indexing past the
                // end of a const array is undefined.
                if (!point.is_array() || point.size() != 2 || !point[0].is_number() ||
                    !point[1].is_number()) {
                    throw ProjectError(place +
                                       ": each point must be a pair [seconds, speed] of "
                                       "numbers, not " +
                                       point.dump() + ".");
                }
                curve.points.push_back({point[0].get<double>(), point[1].get<double>()});
            }
        }
        return curve;
    }

    // A catalogue title wins over a file of the same name in the project's folder. What is not a
    // title must be an existing regular file, and its absolute path is kept in the edit.
    MusicEdit readMusic(const std::string& track, const std::string& place) const {
        if (isCatalogueTitle(track)) {
            return MusicEdit{track};
        }
        const std::string path = absolutePath(track);
        std::error_code status;
        if (!fs::is_regular_file(path, status)) {
            throw ProjectError(place + ": the sound file " + inQuotes(path) +
                               " is missing, and no catalogue track has that title.");
        }
        return MusicEdit{path};
    }

    // A missing key means false, which is why the writer leaves the key out when it is not set.
    bool readSmooth(const Json& object, const std::string& place) const {
        if (!object.contains("smooth")) {
            return false;
        }
        if (!object["smooth"].is_boolean()) {
            throw ProjectError(place + ": \u201csmooth\u201d must be true or false.");
        }
        return object["smooth"].get<bool>();
    }

    // Names the first key that is not allowed, so that a misspelt option is reported instead of
    // being silently without effect.
    static void allowKeys(const Json& object, const std::string& place,
                          std::initializer_list<const char*> allowed) {
        for (const auto& item : object.items()) {
            if (!isOneOf(item.key(), allowed)) {
                throw ProjectError(place + ": unknown key " + inQuotes(item.key()) + ".");
            }
        }
    }

    static void requireObject(const Json& value, const std::string& place, const char* key,
                              const char* example) {
        if (!value.is_object()) {
            throw ProjectError(place + ": " + inQuotes(key) + " must be an object such as " +
                               example + ".");
        }
    }

    // Takes either the number itself or an object that holds it under the key: a speed passes 0.5
    // directly, a trim passes {"start": 1.5, "end": 4.0} and asks for each key in turn. For a bare
    // number the key serves just for the message.
    static double number(const Json& object, const std::string& place, const char* key) {
        const Json* value = &object;
        if (object.is_object()) {
            if (!object.contains(key)) {
                throw ProjectError(place + ": " + inQuotes(key) + " is missing.");
            }
            value = &object[key];
        }
        if (!value->is_number()) {
            throw ProjectError(place + ": " + inQuotes(key) + " must be a number, not " +
                               value->dump() + ".");
        }
        return value->get<double>();
    }

    // A missing key, another type and an empty string all get the same message, so callers can
    // rely on a text that is not empty.
    static std::string text(const Json& object, const std::string& place, const char* key) {
        if (!object.contains(key) || !object[key].is_string() ||
            object[key].get<std::string>().empty()) {
            throw ProjectError(place + ": " + inQuotes(key) + " must be a name in quotes.");
        }
        return object[key].get<std::string>();
    }

    // Joining with an absolute path drops the folder, so absolute paths come through. In the
    // folder /films/cat, "../clip.mp4" becomes /films/clip.mp4. The normalising works on the text
    // alone and follows no symbolic links.
    std::string absolutePath(const std::string& path) const {
        return (folder_ / path).lexically_normal().string();
    }

    // People count edits from 1, the code from 0: index 0 reads as "edit 1".
    std::string where(size_t index) const { return file_ + ", edit " + std::to_string(index + 1); }

    // Uses the kind's number as a position in kEditKeys. If the two orders drift apart, messages
    // name the wrong kind, and a kind without an entry would read past the end.
    static std::string keyOf(const Edit& edit) {
        return *(kEditKeys.begin() + static_cast<size_t>(editKind(edit)));
    }

    // The project's file name, already in quotes, as the messages start with it.
    std::string file_;
    // Absolute; the base for the relative paths in the project.
    fs::path folder_;
};

// Each point is written as [seconds, speed], the order in which readCurve takes the pair apart.
Json pointsJson(const std::vector<curves::CurvePoint>& points) {
    Json array = Json::array();
    for (const curves::CurvePoint& point : points) {
        array.push_back(Json::array({point.sourceSeconds, point.speed}));
    }
    return array;
}

// `path` relative to `folder` where it lies under it, else as it is.
using PathForm = std::function<std::string(const std::string&)>;

// Writes one entry in the form readEdit accepts, with the kind as a key. The path form is applied
// to music files alone, as no other edit holds a path.
Json editJson(const Edit& edit, const PathForm& pathForm) {
    return std::visit(
        [&pathForm](const auto& value) {
            using Value = std::decay_t<decltype(value)>;
            Json entry = Json::object();
            if constexpr (std::is_same_v<Value, SpeedEdit>) {
                entry["speed"] = value.factor;
                if (value.smooth) {
                    entry["smooth"] = true;
                }
            } else if constexpr (std::is_same_v<Value, CurveEdit>) {
                Json curve = Json::object();
                // A preset that is set wins, and the points are then not written.
                if (!value.preset.empty()) {
                    curve["preset"] = value.preset;
                } else {
                    curve["points"] = pointsJson(value.points);
                }
                // Written inside the curve's object, whereas a speed has it beside its number;
                // readCurve looks in both places.
                if (value.smooth) {
                    curve["smooth"] = true;
                }
                entry["curve"] = curve;
            } else if constexpr (std::is_same_v<Value, ReverseEdit>) {
                entry["reverse"] = true;
            } else if constexpr (std::is_same_v<Value, TrimEdit>) {
                entry["trim"] = Json{{"start", value.startSeconds}, {"end", value.endSeconds}};
            } else if constexpr (std::is_same_v<Value, FilterEdit>) {
                entry["filter"] = value.name;
            } else {
                // A title is written as it stands, because turned into a path it would no longer
                // match the catalogue on reading.
                const std::string track =
                    isCatalogueTitle(value.track) ? value.track : pathForm(value.track);
                entry["music"] = Json{{"track", track}};
            }
            return entry;
        },
        edit);
}

// Builds the tree for both the file and projectJson; the path form is what differs between them.
// The ordered JSON type keeps the keys in the order they are set here.
Json listJson(const EditList& list, const PathForm& pathForm) {
    Json root = Json::object();
    root["velora"] = kProjectVersion;
    root["source"] = pathForm(list.source);
    Json edits = Json::array();
    for (const Edit& edit : list.edits) {
        edits.push_back(editJson(edit, pathForm));
    }
    root["edits"] = edits;
    return root;
}

// The file's layout: the header, then one edit a line, so that a person can read and change it.
std::string projectText(const Json& root) {
    // The top-level keys are spelt out by hand, so one added in listJson must be added here too,
    // or it shows in projectJson but not in the file. The values go through dump, which does the
    // quoting and escaping.
    std::string text = "{\n  \"velora\": " + root["velora"].dump() +
                       ",\n  \"source\": " + root["source"].dump() + ",\n  \"edits\": [";
    const Json& edits = root["edits"];
    for (size_t i = 0; i < edits.size(); ++i) {
        // The comma goes before every entry but the first, so none trails after the last, which
        // JSON would not allow.
        text += (i == 0 ? "\n    " : ",\n    ") + edits[i].dump();
    }
    // With no edits the brackets close on the same line, as "edits": [].
    text += edits.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return text;
}

}  // namespace

// Compares whole titles exactly. Reading and writing both decide by this test whether a track is a
// title or a path, so a change here affects projects already saved.
bool isCatalogueTitle(const std::string& track) {
    const std::vector<CatalogueTrack>& tracks = catalogueTracks();
    return std::any_of(tracks.begin(), tracks.end(),
                       [&track](const CatalogueTrack& entry) { return entry.title == track; });
}

std::optional<EditList> readProject(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::error_code status;
    // A folder is tested for separately, because on some platforms opening one as a stream
    // succeeds.
    if (!in || fs::is_directory(path, status)) {
        if (error) {
            *error = "The project " + inQuotes(path) + " could not be opened: " +
                     (fs::exists(path, status) ? "it is not a readable file."
                                               : "there is no such file.");
        }
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // Just ProjectError is turned into a reason here. The reader therefore tests types before it
    // converts values, so that the JSON library's own exceptions do not arise from a malformed
    // project.
    try {
        return ProjectReader(path).read(text.str());
    } catch (const ProjectError& problem) {
        if (error) {
            *error = problem.what();
        }
        return std::nullopt;
    }
}

bool writeProject(const EditList& list, const std::string& path, std::string* error) {
    // Such a file could not be opened again, since readSource refuses an empty source.
    if (list.source.empty()) {
        if (error) {
            *error = "The project has no source clip to save.";
        }
        return false;
    }
    const fs::path folder = fs::absolute(path).parent_path();
    const PathForm relative = [&folder](const std::string& file) {
        // For the folder /films/cat, /films/cat/a/clip.mp4 becomes a/clip.mp4, while
        // /films/dog/clip.mp4 gives ../dog/clip.mp4 and is kept as it was. The result is empty
        // when one path is absolute and the other is not, so that is tested before its first part
        // is read.
        const fs::path inside = fs::path(file).lexically_normal().lexically_relative(folder);
        const bool under =
            !inside.empty() && *inside.begin() != ".." && fs::path(file).is_absolute();
        // A relative path that reads as a catalogue title would come back as that track.
        return under && !isCatalogueTitle(inside.string()) ? inside.string() : file;
    };
    return writeFileAtomically(path, projectText(listJson(list, relative)), error);
}

// Paths stay as the list holds them, since this text belongs to no folder they could be relative
// to.
std::string projectJson(const EditList& list) {
    return listJson(list, [](const std::string& path) { return path; }).dump();
}

}  // namespace velora::editing
