/*
 * Trims, splits, lower-cases and escapes text that may hold ill-formed UTF-8. sequenceLength
 * decides what is well formed, and validation, lower-casing and escaping all step through the text
 * by its answer, taking a single byte where it gives 0. Counting and cutting characters look only
 * at the top two bits of each byte, so they work on ill-formed text too.
 */
#include "core/platform/text.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>

namespace quillbay::platform {

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0 when it is ill-formed.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (c < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  // C0 and C1 could only spell values below 0x80 in two bytes, and 80 to BF are continuation
  // bytes, so none of them may lead.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    // E0 80 80 would spell U+0000 in three bytes; from A0 on the value is at least U+0800, the
    // first that needs three.
    if (c == 0xE0) low = 0xA0;   // overlong
    if (c == 0xED) high = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;   // overlong
    if (c == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end when the text stops
  // inside a sequence.
  if (at + length > text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

// The code point of the well-formed sequence of `length` bytes at text[at].
char32_t decoded(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3
  // 8B gives 3, then 3 << 6 | 0x0B, which is U+00CB. Length 1 would leave 0x3F and lose a bit of a
  // letter such as 'A', so callers handle ASCII themselves.
  char32_t point = byte(0) & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (byte(k) & 0x3F);
  return point;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// The result can differ in length from the input: the Kelvin sign takes three bytes and its lower
// case "k" one. Offsets into one text therefore do not fit the other.
std::string lowercased(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x80) {
      out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + ('a' - 'A')) : static_cast<char>(b);
      ++at;
      continue;
    }
    // Loaded at the first text that needs it: loading a locale costs a short command
    // (a session hook) more than the rest of its text work.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    const std::size_t length = sequenceLength(text, at);
    if (length == 0 || utf8 == locale_t(0)) {
      // Only one byte is passed over, so a well-formed sequence right behind a bad byte is still
      // lower-cased.
      out += text[at];
      ++at;
      continue;
    }
    const char32_t point = decoded(text, at, length);
    appendUtf8(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), utf8)));
    at += length;
  }
  return out;
}

std::string trimmed(std::string_view text) {
  return std::string(trimmedView(text));
}

std::string_view trimmedView(std::string_view text, std::string_view characters) {
  const size_t first = text.find_first_not_of(characters);
  // Text made up of `characters` alone ends here, so the backward search below is sure to find
  // something. For "  ab " it finds 3 with `first` at 2, a length of 2.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

std::string replacingAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so replacing "a" by "aa" ends after one pass over
  // the original. An empty `from` would match at every step and never end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string joinedWith(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += separator;
    text += pieces[i];
  }
  return text;
}

// The pieces are views into `text`, so the caller must keep its characters alive while using them.
std::vector<std::string_view> splitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  // `start` may equal the size after a trailing separator; that round finds an empty piece, adds
  // nothing and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::size_t characterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string firstCharacters(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls on the first byte of the character after the limit, so no sequence is split:
      // "zoë!" with limit 3 stops at byte 4, behind both bytes of "ë".
      if (count == limit) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

namespace {

void appendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const char c : bytes) {
    // A plain char can be negative, and the shift below would then give a negative index into the
    // digits.
    const auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

bool isControlOrBidi(char32_t point) {
  return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x061C || point == 0x200E ||
         point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// Each well-formed sequence for which `escaped` holds, and every ill-formed byte, as "\xHH".
template <typename Escaped>
std::string escaping(std::string_view text, Escaped escaped) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      // Takes one byte and moves on by one, so decoding can pick up again at the very next byte.
      appendEscaped(out, text.substr(at++, 1));
      continue;
    }
    const std::string_view sequence = text.substr(at, length);
    // ASCII bypasses decoded(), whose mask does not fit length 1.
    const char32_t point =
        length == 1 ? static_cast<unsigned char>(text[at]) : decoded(text, at, length);
    if (escaped(point))
      appendEscaped(out, sequence);
    else
      out.append(sequence);
    at += length;
  }
  return out;
}

}  // namespace

std::string escapingInvalidUtf8(std::string_view text) {
  // No code point is ever chosen, which leaves just the ill-formed bytes to be escaped.
  return escaping(text, [](char32_t) { return false; });
}

std::string escapingControls(std::string_view text) {
  // Most lines are plain printable ASCII: those are copied as they are.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
    return std::string(text);
  return escaping(text, isControlOrBidi);
}

}  // namespace quillbay::platform
