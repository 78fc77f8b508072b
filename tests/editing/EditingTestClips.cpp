/*
 * Gives the editing tests one small real movie to share, built when it is first asked for, and
 * prints edits in failed expectations as the JSON that project files use.
 */
#include "EditingTestClips.h"

#include "ClipMaker.h"
#include "ClipReader.h"
#include "editing/ProjectFile.h"

namespace velora::editing {

void PrintTo(const EditList& list, std::ostream* out) {
    *out << projectJson(list);
}

void PrintTo(const Edit& edit, std::ostream* out) {
    *out << projectJson({"", {edit}});
}

}  // namespace velora::editing

namespace velora::editing::testing {

const std::string& fourSecondClip() {
    // Declared before the path because making the path uses it. Both are static, so the folder and
    // its movie last until the test program ends.
    static const fixtures::ScratchDir folder;
    static const std::string path = [] {
        const std::string file = folder.file("four-seconds.mp4");
        fixtures::ClipSpec spec;
        spec.durationSeconds = kClipSeconds;
        spec.frameRate = 10;
        fixtures::makeClip(file, spec);
        return file;
    }();
    return path;
}

}  // namespace velora::editing::testing
