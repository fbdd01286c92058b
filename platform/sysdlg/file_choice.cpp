/*
 * Reads a file dialog's record into filters, a folder and a name, and turns the chosen paths into
 * the answer the record expects. The order on the way back is answerText, then fitsCharacters,
 * then writeAnswer, which does not check the size of the main answer again and needs at least one
 * chosen path. Strings are held as bytes, while capacities and offsets are counted in characters
 * of the decoded text. The path helpers work on text and do not look at the files.
 */
#include "platform/sysdlg/file_choice.h"

#include "platform/core/path_codec.h"

#include <algorithm>
#include <cstring>

#include <pwd.h>

namespace platform::sysdlg {

namespace {

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::size_t characters(std::string_view bytes) {
    return pathTextFromBytes(bytes).size();
}

} // namespace

std::vector<FileFilter> parseFilters(const char* list) {
    std::vector<FileFilter> out;
    if (!list)
        return out;
    const char* at = list;
    while (*at) {
        FileFilter filter;
        filter.description = at;
        at += filter.description.size() + 1;
        const std::string patterns = at;
        // When the list ends after a description, `at` already stands on the closing empty string;
        // stepping further would leave the list.
        if (*at)
            at += patterns.size() + 1;
        std::size_t start = 0;
        // "*.txt; *.md" gives "*.txt" and "*.md". After the last pattern, start is one past the
        // size, which ends the loop.
        while (start <= patterns.size() && !patterns.empty()) {
            std::size_t stop = patterns.find(';', start);
            if (stop == std::string::npos)
                stop = patterns.size();
            std::string pattern = trimmed(std::string_view(patterns).substr(start, stop - start));
            if (!pattern.empty())
                filter.patterns.push_back(std::move(pattern));
            start = stop + 1;
        }
        out.push_back(std::move(filter));
    }
    return out;
}

std::size_t initialFilter(DWORD filterIndex, std::size_t count) {
    // With 3 filters, index 2 gives 1, while 0 and 4 give 0. An empty list gives 0 as well, so the
    // result is no proof that a filter exists.
    return filterIndex >= 1 && filterIndex <= count ? filterIndex - 1 : 0;
}

StartingPoint startingPoint(const OPENFILENAMEA& record) {
    StartingPoint out;
    if (record.lpstrInitialDir)
        out.folder = record.lpstrInitialDir;
    if (record.lpstrFile && record.nMaxFile > 0) {
        std::string name(record.lpstrFile, strnlen(record.lpstrFile, 3 * std::size_t(record.nMaxFile)));
        // For a name of spaces alone the search gives npos, and npos + 1 is 0, so the whole name
        // is erased.
        name.erase(name.find_last_not_of(' ') + 1);
        // A folder in the name wins over lpstrInitialDir: "/tmp/a.txt" starts in "/tmp" with
        // "a.txt".
        if (name.find('/') != std::string::npos) {
            out.folder = folderOf(name);
            name = baseName(name);
        }
        out.name = std::move(name);
    }
    return out;
}

std::string lexicallyNormal(const std::string& path) {
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string> kept;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A kept ".." must not be removed by the next one: "a/../../b" drops "a", keeps the
            // second ".." and gives "../b".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
                continue;
            }
            if (absolute)
                continue;
        }
        kept.push_back(std::move(part));
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i)
        out += (i ? "/" : "") + kept[i];
    // "a/.." leaves no component and becomes ".", so that only an empty path comes back empty.
    return out.empty() && !path.empty() ? std::string(".") : out;
}

std::string expandedHome(const std::string& typed, const std::string& home) {
    if (typed.empty() || typed.front() != '~')
        return typed;
    const std::size_t slash = typed.find('/');
    // For "~ann/x" the slash is at 4, so 3 characters give "ann"; for "~/x" the count is 0 and
    // `home` stands.
    const std::string user = typed.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
    std::string folder = home;
    if (!user.empty()) {
        const passwd* entry = ::getpwnam(user.c_str());
        if (!entry || !entry->pw_dir)
            return typed;
        folder = entry->pw_dir;
    }
    return slash == std::string::npos ? folder : folder + typed.substr(slash);
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // A path with a trailing slash has an empty last component.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For "/x" the text before the slash is empty, which would read as no folder at all.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::optional<std::string> answerText(const std::vector<std::string>& paths, DWORD flags) {
    if (paths.empty())
        return std::nullopt;
    const bool multiple = (flags & OFN_ALLOWMULTISELECT) && (flags & OFN_EXPLORER);
    if (paths.size() == 1 || !multiple) {
        // The NUL is appended as a character of the string, so size() counts it and writeAnswer
        // copies it along.
        std::string out = paths.front() + '\0';
        if (flags & OFN_ALLOWMULTISELECT)
            out += '\0';
        return out;
    }
    const std::string folder = folderOf(paths.front());
    // "/d/a" and "/d/b" give "/d", NUL, "a", NUL, "b", NUL and the final NUL.
    std::string out = folder + '\0';
    for (const std::string& path : paths) {
        if (folderOf(path) != folder)
            return std::nullopt;
        out += baseName(path) + '\0';
    }
    return out + '\0';
}

bool fitsCharacters(const std::string& answer, DWORD capacity) {
    return characters(answer) <= capacity;
}

void writeAnswer(OPENFILENAMEA& record, const std::string& answer, const FileChoice& choice) {
    std::memcpy(record.lpstrFile, answer.data(), answer.size());
    // A filterIndex of 0 leaves the record's own index as it was.
    if (choice.filterIndex != 0)
        record.nFilterIndex = choice.filterIndex;
    const std::string& first = choice.paths.front();
    const std::string name = baseName(first);
    if (choice.paths.size() == 1) {
        // "/tmp/a.txt" has 10 characters and its name 5, so the name starts at 5; "a." is 2 long,
        // so the extension starts at 7. A name without a dot gets 0.
        const std::size_t offset = characters(first) - characters(name);
        const std::size_t dot = name.rfind('.');
        record.nFileOffset = WORD(offset);
        record.nFileExtension =
            dot == std::string::npos ? WORD(0) : WORD(offset + characters(name.substr(0, dot + 1)));
    } else {
        // The names start after the folder and its NUL.
        record.nFileOffset = WORD(characters(folderOf(first)) + 1);
        record.nFileExtension = 0;
    }
    if (record.lpstrFileTitle && choice.paths.size() == 1 &&
        fitsCharacters(name + '\0', record.nMaxFileTitle))
        std::memcpy(record.lpstrFileTitle, name.c_str(), name.size() + 1);
}

} // namespace platform::sysdlg
