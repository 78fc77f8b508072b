/*
 * Holds the tracks in one table and filters it by list. The table is built on the first call and
 * lives until the program ends, so references to it stay valid, while a filtered result is a copy
 * in table order. Row order on the screen follows from this, so moving an entry moves its row.
 */
#include "music/Catalogue.h"

#include <algorithm>
#include <iterator>

namespace velora {

const std::vector<CatalogueTrack>& catalogueTracks() {
    // The numbers are image names, unique across both lists, and not row positions: "5" belongs to
    // row 1 of the dialogue list and "3" to row 1 of the music list.
    static const std::vector<CatalogueTrack> tracks{
        {CatalogueList::dialogue, "2", "Hello There"},
        {CatalogueList::dialogue, "5", "Are You Kidding Me"},
        {CatalogueList::dialogue, "9", "Here We Go"},
        {CatalogueList::dialogue, "10", "Wait For It"},
        {CatalogueList::dialogue, "15", "Oh My Goodness"},
        {CatalogueList::dialogue, "17", "Happy Birthday"},
        {CatalogueList::dialogue, "18", "Well Done"},
        {CatalogueList::dialogue, "20", "See You Later"},
        {CatalogueList::music, "1", "Morning Walk"},
        {CatalogueList::music, "3", "Paper Boats"},
        {CatalogueList::music, "4", "City Lights"},
        {CatalogueList::music, "6", "Lazy Sunday"},
        {CatalogueList::music, "7", "Coast Road"},
        {CatalogueList::music, "8", "Golden Hour"},
        {CatalogueList::music, "11", "Night Market"},
        {CatalogueList::music, "12", "Warm Breeze"},
        {CatalogueList::music, "13", "Little Steps"},
        {CatalogueList::music, "14", "Quiet Forest"},
        {CatalogueList::music, "16", "Skyline Run"},
        {CatalogueList::music, "19", "Long Way Home"},
    };
    return tracks;
}

std::vector<CatalogueTrack> catalogueTracks(CatalogueList list) {
    std::vector<CatalogueTrack> result;
    std::copy_if(catalogueTracks().begin(), catalogueTracks().end(), std::back_inserter(result),
                 [list](const CatalogueTrack& track) { return track.list == list; });
    return result;
}

}  // namespace velora
