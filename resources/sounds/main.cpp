// velora-sounds OUTPUT_DIR ESPEAK_NG: makes every track of the music catalogue as
// OUTPUT_DIR/TITLE.mp3 — the pieces of music synthesised from their recipes, the dialogue lines
// spoken by espeak-ng — and removes any other .mp3 left there. Run by the build.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>

#include "Mp3Writer.h"
#include "Pieces.h"
#include "Speech.h"
#include "music/Catalogue.h"

extern "C" {
#include <libavutil/log.h>
}

namespace fs = std::filesystem;
using namespace velora;
using namespace velora::sounds;

// Exits with 2 for wrong arguments, 1 when a track cannot be made and 0 on success, so the calling
// build can tell.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velora-sounds OUTPUT_DIR ESPEAK_NG\n");
        return 2;
    }
    av_log_set_level(AV_LOG_ERROR);
    const fs::path output = argv[1];
    const std::string espeak = argv[2];
    try {
        fs::create_directories(output);
        std::set<fs::path> made;
        size_t dialogueLine = 0;
        for (const CatalogueTrack& track : catalogueTracks()) {
            const fs::path file = output / (track.title + "." + kCatalogueTrackType);
            if (track.list == CatalogueList::dialogue) {
                const fs::path scratch = output / (".speech-" + track.imageName + ".wav");
                // The counter moves on only for dialogue tracks, so a voice depends on the line's
                // place among the dialogue titles and not on the music between them.
                writeMp3(file, speak(espeak, track.title, voiceForLine(dialogueLine++), scratch),
                         track.title);
            } else {
                const PieceRecipe* recipe = recipeFor(track.title);
                // A missing recipe ends the run at once. Tracks already written stay, and the
                // clean-up below is not reached.
                if (!recipe) {
                    std::fprintf(stderr, "velora-sounds: no recipe for \"%s\"\n",
                                 track.title.c_str());
                    return 1;
                }
                writeMp3(file, arrange(*recipe), track.title);
            }
            made.insert(file);
        }
        // Runs only after all tracks were made, so a failed run deletes no older files. The
        // comparison works because the iterator builds its paths from the same output prefix as
        // the set's entries.
        for (const fs::directory_entry& entry : fs::directory_iterator(output)) {
            if (entry.path().extension() == ".mp3" && !made.contains(entry.path())) {
                fs::remove(entry.path());
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velora-sounds: %s\n", error.what());
        return 1;
    }
    return 0;
}
