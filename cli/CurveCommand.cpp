/*
 * Lists the named speed curves and renders a clip along one, given either as a preset or as points
 * typed by the user. runCurve() builds two things side by side: the edit, which goes to the render
 * as a one-edit list, and the request, which keeps the points and their units for the JSON report.
 * Each bad input returns through reportFailure() before the render starts.
 */
#include "cli/CurveCommand.h"

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/ListRun.h"
#include "cli/Report.h"
#include "operations/curves/CurvePresets.h"
#include "operations/curves/CurveRender.h"
#include "operations/curves/CurveText.h"

namespace velora::cli {
namespace {

// Gives each point as a two-number array: points (0, 1) and (2, 0.5) become [[0, 1], [2, 0.5]].
// For a preset the first number is a fraction of the clip although the field is called
// sourceSeconds; the caller's key says which it is.
nlohmann::json pointsJson(const std::vector<curves::CurvePoint>& points) {
    nlohmann::json list = nlohmann::json::array();
    for (const curves::CurvePoint& point : points) {
        list.push_back({point.sourceSeconds, point.speed});
    }
    return list;
}

}  // namespace

int listCurves(bool json) {
    nlohmann::json entries = nlohmann::json::array();
    for (const curves::CurvePreset& preset : curves::curvePresets()) {
        entries.push_back({{"name", preset.name},
                           {"title", preset.title},
                           {"points", pointsJson(preset.fractions)}});
    }
    if (json) {
        std::cout << entries.dump(2) << "\n";
        return 0;
    }
    // Goes back to the presets rather than to the JSON entries because the sketch is drawn from
    // the preset itself.
    for (const curves::CurvePreset& preset : curves::curvePresets()) {
        std::printf("%-12s %s  %s\n", preset.name.c_str(), curves::sketchOf(preset, 24).c_str(),
                    preset.title.c_str());
    }
    return 0;
}

int runCurve(const CurveArguments& arguments) {
    curves::CurveRequest request;
    editing::CurveEdit edit;
    edit.smooth = arguments.smooth;
    std::string label;
    if (!arguments.preset.empty()) {
        // A null result means that no preset matches.
        const curves::CurvePreset* preset = curves::findCurvePreset(arguments.preset);
        if (!preset) {
            return reportFailure("there is no curve named \"" + arguments.preset +
                                 "\" (velora-cli curves lists them)");
        }
        request = {preset->fractions, curves::CurveUnits::fractionsOfClip};
        // Stores the preset's own name, not the text typed, while the report further down repeats
        // what the user typed.
        edit.preset = preset->name;
        label = "curve " + preset->name + (arguments.smooth ? " smooth" : "");
    } else if (arguments.points.empty()) {
        return reportFailure(
            "give the curve: --preset NAME (velora-cli curves lists them) or "
            "--points \"T:S,T:S,...\"");
    } else {
        std::string error;
        std::optional<std::vector<curves::CurvePoint>> points =
            curves::parseCurvePoints(arguments.points, &error);
        if (!points) {
            return reportFailure(error);
        }
        // The points are copied into both request and edit, since edit is given away to the render
        // and the report still needs them afterwards.
        request = {*points, curves::CurveUnits::seconds};
        edit.points = *points;
        label = "curve";
    }
    editing::ListRenderOptions options;
    options.outputPath = arguments.output;
    const ListRunOutcome outcome =
        renderListWithProgress(label, {arguments.input, {std::move(edit)}}, options);
    if (!outcome.url) {
        return reportListFailure(outcome, "The speed curve could not be applied.");
    }
    nlohmann::json details = {{"curve", arguments.preset.empty() ? "points" : arguments.preset},
                              {"smooth", arguments.smooth}};
    // The key tells a reader of the JSON the unit: "fractions" for a preset, "points" in seconds
    // for typed ones.
    if (request.units == curves::CurveUnits::fractionsOfClip) {
        details["fractions"] = pointsJson(request.points);
    } else {
        details["points"] = pointsJson(request.points);
    }
    return reportResult(*outcome.url, details, arguments.json);
}

}  // namespace velora::cli
