#pragma once

#include "core/help/help_topics.h"

#include <vector>

namespace korvex {

// The help screen's state without its widgets: the topics, the search text as typed, the
// selected category and the version text, and the filtering that decides what is listed.
class HelpModel {
public:
    HelpModel();

    const std::vector<HelpTopic>& topics() const { return topics_; }

    const QString& searchText() const { return searchText_; }
    void setSearchText(const QString& text) { searchText_ = text; }

    const QString& selectedCategory() const { return selectedCategory_; }
    void setSelectedCategory(const QString& category) { selectedCategory_ = category; }

    // "..." until the version is known; setting it rebuilds the "Version & Updates" body.
    const QString& versionText() const { return versionText_; }
    void setVersionText(const QString& text);

    // A topic is listed when its category is the selected one (or "All" is selected) and the
    // lower-case search text is empty or found in its lower-case title, subtitle or body. The
    // category's name is not searched and the search text is not trimmed.
    bool matches(const HelpTopic& topic) const;
    std::vector<HelpTopic> filteredItems() const;
    // Indices into topics() of the listed topics, in list order.
    std::vector<int> filteredIndices() const;

    // "<n> topics", the plural also for one.
    static QString countLine(int count);

private:
    QString searchText_;
    QString selectedCategory_;
    QString versionText_;
    std::vector<HelpTopic> topics_;
};

}  // namespace korvex
