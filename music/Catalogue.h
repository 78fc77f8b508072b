#pragma once
// The tracks that come with Velora: for each, the list it belongs to, its row image and its title,
// which is also the base name of its "mp3" file. One table read by the catalogue screen, by the
// build tool that makes the files and by the command line. Any thread.
#include <string>
#include <vector>

namespace velora {

enum class CatalogueList { dialogue, music };

struct CatalogueTrack {
    CatalogueList list;
    std::string imageName;  // "1" ... "20"
    std::string title;      // row text and base name of TITLE.mp3
};

// Every track, dialogue lines first, each list in its row order.
const std::vector<CatalogueTrack>& catalogueTracks();

// The tracks of one list, in row order.
std::vector<CatalogueTrack> catalogueTracks(CatalogueList list);

// The type of every catalogue file.
inline constexpr char kCatalogueTrackType[] = "mp3";

}  // namespace velora
