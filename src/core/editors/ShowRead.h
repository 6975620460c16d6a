#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/documents/Diagnostic.h"

namespace tessaro {

// What a show read from its documents, in one shape for every editor: the content, each failure in reading order
// (a dialog shows failureText of each: its fixed text, the place on a second line), and the documents that could
// not be read whole, which the editor's PartialReadGuard takes. A read that hands its cells to a sink as it goes
// holds no content of its own.
template <class Content = std::monostate>
struct ShowRead {
    Content content{};
    std::vector<Diagnostic> failures;
    std::vector<std::string_view> unreadFiles;
    // A table's rows in its document, also those beyond the grid.
    std::size_t documentRows = 0;

    // fileName could not be read whole; failure says why.
    void unread(std::string_view fileName, Diagnostic failure) {
        failures.push_back(std::move(failure));
        unreadFiles.push_back(fileName);
    }
    // The same when there is nothing to say.
    void unread(std::string_view fileName) { unreadFiles.push_back(fileName); }

    // Each failure as a message box shows it.
    std::vector<std::string> failureTexts() const {
        std::vector<std::string> texts;
        texts.reserve(failures.size());
        for (const Diagnostic& failure : failures) texts.push_back(failureText(failure));
        return texts;
    }

    // Takes over what another read of the same show found, and its count of rows.
    template <class Other>
    void adopt(ShowRead<Other> other) {
        for (Diagnostic& failure : other.failures) failures.push_back(std::move(failure));
        unreadFiles.insert(unreadFiles.end(), other.unreadFiles.begin(), other.unreadFiles.end());
        documentRows = other.documentRows;
    }
};

}  // namespace tessaro
