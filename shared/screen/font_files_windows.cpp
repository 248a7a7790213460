#include "shared/screen/font_files.h"

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "shared/files/utf8_path.h"
#include "shared/files/wide_text_windows.h"
#include "shared/files/program_folder.h"

// Windows has no fontconfig. A face is looked for first among the font files the program
// brings (the folder "fonts" beside it: the typeface of the bundled curriculum), then among
// the system's fonts as its registry lists them (a school's own HG教科書体), the machine's and
// the user's. Each candidate file is opened with FreeType and taken only when a face in it
// has exactly the family and style asked for.

namespace mojitan {

namespace {

bool sameLetters(std::string a, std::string b) {
    auto lower = [](std::string& text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    };
    lower(a);
    lower(b);
    return a == b;
}

bool fontFileName(const std::filesystem::path& file) {
    std::wstring extension = file.extension().wstring();
    for (wchar_t& c : extension) c = static_cast<wchar_t>(::towlower(c));
    return extension == L".ttf" || extension == L".otf" || extension == L".ttc";
}

// The font files of a folder, in name order.
std::vector<std::filesystem::path> fontFilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (fontFileName(it->path())) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// The files of the fonts the registry key lists: (display name, file), relative names in
// `folder`.
struct ListedFont {
    std::wstring name;
    std::filesystem::path file;
};

std::vector<ListedFont> registryFonts(HKEY root, const std::filesystem::path& folder) {
    std::vector<ListedFont> fonts;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return fonts;
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLength = 512;
        wchar_t value[1024];
        DWORD valueBytes = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status =
            ::RegEnumValueW(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(value), &valueBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        value[valueBytes / sizeof(wchar_t)] = L'\0';
        std::filesystem::path file(value);
        if (file.is_relative()) file = folder / file;
        if (fontFileName(file)) fonts.push_back({std::wstring(name, nameLength), file});
    }
    ::RegCloseKey(key);
    return fonts;
}

std::filesystem::path systemFontsFolder() {
    std::wstring windows = wideEnvironment(L"WINDIR");
    if (windows.empty()) windows = L"C:\\Windows";
    return std::filesystem::path(windows) / L"Fonts";
}

// The index of the face with this family and style in a font file, if any.
std::optional<int> faceIn(FT_Library library, const std::filesystem::path& file, const std::string& family,
                          const std::string& style) {
    const std::string path = utf8Of(file);
    FT_Face face = nullptr;
    if (openFontFace(library, path, -1, &face) != 0) return std::nullopt;  // -1: only count the faces
    const long faces = face->num_faces;
    FT_Done_Face(face);
    for (long index = 0; index < faces; ++index) {
        if (openFontFace(library, path, static_cast<int>(index), &face) != 0) continue;
        const bool match = face->family_name && face->style_name && sameLetters(face->family_name, family) &&
                           sameLetters(face->style_name, style);
        FT_Done_Face(face);
        if (match) return static_cast<int>(index);
    }
    return std::nullopt;
}

// FreeType reads the file through a handle opened by its UTF-16 name: its own stdio would
// take the name in the ANSI code page.
unsigned long readFontStream(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset <= stream->size ? 0 : 1;  // a seek: 0 when it lies within the file
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    DWORD got = 0;
    if (!::ReadFile(stream->descriptor.pointer, buffer, count, &got, &position)) return 0;
    return got;
}

void closeFontStream(FT_Stream stream) {
    ::CloseHandle(stream->descriptor.pointer);
    delete stream;
}

} // namespace

std::optional<FontFile> findFontFile(const std::string& family, const std::string& style) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    struct Done {
        FT_Library library;
        ~Done() { FT_Done_FreeType(library); }
    } done{library};

    for (const std::filesystem::path& file : fontFilesIn(programFolder() / L"fonts"))
        if (std::optional<int> index = faceIn(library, file, family, style))
            return FontFile{family, utf8Of(file), *index};

    // The system's fonts: those whose listed name carries the family first (a quick find),
    // then all the others.
    std::vector<ListedFont> listed = registryFonts(HKEY_LOCAL_MACHINE, systemFontsFolder());
    for (ListedFont& font : registryFonts(HKEY_CURRENT_USER, systemFontsFolder())) listed.push_back(std::move(font));
    const std::wstring wideFamily = wideFromUtf8(family);
    std::stable_partition(listed.begin(), listed.end(), [&](const ListedFont& font) {
        return font.name.find(wideFamily) != std::wstring::npos;
    });
    for (const ListedFont& font : listed)
        if (std::optional<int> index = faceIn(library, font.file, family, style))
            return FontFile{family, utf8Of(font.file), *index};
    return std::nullopt;
}

FT_Error openFontFace(FT_Library library, const std::string& utf8Path, int index, FT_Face* face) {
    const std::wstring wide = wideFromUtf8(utf8Path);
    HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FT_Err_Cannot_Open_Resource;
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) {
        ::CloseHandle(file);
        return FT_Err_Cannot_Open_Stream;
    }
    auto* stream = new FT_StreamRec{};
    stream->descriptor.pointer = file;
    stream->size = static_cast<unsigned long>(size.QuadPart);
    stream->read = readFontStream;
    stream->close = closeFontStream;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    // FreeType closes the stream (and so the handle) with the face, or at once when it fails.
    return FT_Open_Face(library, &arguments, index, face);
}

} // namespace mojitan
