#pragma once
// Windows-1252 on disk, UTF-8 in memory.
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::events {

/// Decodes Windows-1252 bytes to UTF-8. The five undefined bytes map to the C1 controls of the same value.
std::string cp1252ToUtf8(std::string_view bytes);
/// Encodes UTF-8 to Windows-1252; characters it cannot hold (and broken UTF-8) become "?".
std::string utf8ToCp1252(std::string_view text);

/// The characters of `text` that Windows-1252 cannot hold, each once in the order they come; a byte
/// that is not part of valid UTF-8 is given as "\xNN".
std::vector<std::string> charactersOutsideCp1252(std::string_view text);
/// What a text field `width` bytes wide gives back for `text`: encoded, cut to the width, with its
/// trailing blanks dropped on reading.
std::string storedFieldText(std::string_view text, size_t width);

}  // namespace kestrova::events
