#pragma once
// The rating popup's three moods: the tag of each mood button, its images, and what choosing it
// puts in the popup and where the popup's action button then leads. Constant data.

#include <array>
#include <string_view>

namespace velora::rating {

enum class MoodAction { FeedbackMail, ReviewRequest };

struct Mood {
    int tag;
    std::string_view image;  // imageNamed(image) normal, imageNamed(image + "_selected") selected
    std::string_view name;   // for the button's tooltip and accessibility
    std::string_view heading;
    std::string_view subheading;
    std::string_view actionTitle;
    MoodAction action;
};

inline constexpr int needsHelpTag = 600;
inline constexpr int suggestionTag = 601;
inline constexpr int happyTag = 602;

inline constexpr std::array<Mood, 3> moods{{
    {needsHelpTag, "mood_help", "I need help", "Need Help", "Don't worry, we are here to help you.",
     "ASK FOR HELP", MoodAction::FeedbackMail},
    {suggestionTag, "mood_suggest", "I have a suggestion", "Give Suggestion",
     "Or maybe, ask for new feature", "SEND", MoodAction::FeedbackMail},
    {happyTag, "mood_happy", "I love it", "Thank You", "Please write a review on the App Store",
     "Rate Now", MoodAction::ReviewRequest},
}};

// The mood of a tag, or nullptr for a tag that is not a mood button's.
constexpr const Mood* moodWithTag(int tag) {
    for (const Mood& mood : moods) {
        if (mood.tag == tag) {
            return &mood;
        }
    }
    return nullptr;
}

}  // namespace velora::rating
