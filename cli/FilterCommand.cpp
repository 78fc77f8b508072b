/*
 * Lists the colour filters and renders a clip through one of them. The list is built once as JSON
 * and either dumped or read back row by row for the plain table, so both forms show the same
 * entries. A render checks the name first, picks the container from the output's extension, and
 * then runs as a one-edit list.
 */
#include "cli/FilterCommand.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/ListRun.h"
#include "cli/Report.h"
#include "imaging/FilterTable.h"

namespace velora::cli {
namespace {

// ".mp4" asks for an MPEG-4 file; anything else gets the filter tool's QuickTime movie.
media::FileType fileTypeFor(const std::string& path) {
    // An empty path, meaning no -o, has no extension and so ends up as a QuickTime movie.
    std::string extension = std::filesystem::path(path).extension().string();
    // Lowercased so that "Clip.MP4" counts as ".mp4". The parameter is unsigned char because
    // std::tolower is undefined for negative values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mp4" ? media::FileType::mpeg4 : media::FileType::quickTimeMovie;
}

}  // namespace

int listFilters(bool json) {
    nlohmann::json entries = nlohmann::json::array();
    for (const imaging::FilterEntry& entry : imaging::filterTable()) {
        entries.push_back({{"index", static_cast<int>(entry.id)},
                           {"title", entry.title},
                           {"name", entry.platformName}});
    }
    if (json) {
        std::cout << entries.dump(2) << "\n";
        return 0;
    }
    for (const auto& entry : entries) {
        std::printf("%2d  %-20s %s\n", entry["index"].get<int>(),
                    entry["title"].get<std::string>().c_str(),
                    entry["name"].get<std::string>().c_str());
    }
    return 0;
}

int renderFilter(const FilterArguments& arguments) {
    // Refuses an unknown name before any rendering starts. The lookup's result is only tested; the
    // edit carries the name as it was typed.
    if (!imaging::findFilter(arguments.name)) {
        return reportFailure("there is no filter named \"" + arguments.name +
                             "\" (velora-cli filters lists them)");
    }
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    options.fileType = fileTypeFor(arguments.output);
    const ListRunOutcome outcome =
        renderListWithProgress("filter " + arguments.name,
                               {arguments.input, {editing::FilterEdit{arguments.name}}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The filter could not be applied.");
    }
    return reportResult(*outcome.url, {{"filter", arguments.name}}, arguments.json);
}

}  // namespace velora::cli
