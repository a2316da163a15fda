// ICU's entry points the core calls, each forwarding to the library opened on first use (see
// lazy_library.h): only the commands that break text into characters or read character
// properties load ICU and its 30 MB of data.
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utext.h>
#include <unicode/uvernum.h>

#include "core/platform/lazy_library.h"

namespace {
// The literals join at compile time, so headers with major version 74 give "libicuuc.so.74" and
// the library opened matches the headers compiled against. ICU's headers normally rename functions
// with that same version as a suffix. QUILLBAY_LAZY_NAME expands the renaming before it makes a
// string, so each forwarder below is both defined and looked up under the suffixed name. Each one
// also keeps its own pointer after the first call. If the library or a function is missing, the
// process ends inside lazySymbol, so callers never see that failure as a UErrorCode.
constexpr const char* kIcu = "libicuuc.so." QUILLBAY_LAZY_NAME(U_ICU_VERSION_MAJOR_NUM);
}  // namespace

// clang-format off
QUILLBAY_LAZY_FORWARD(kIcu, int32_t, u_getIntPropertyValue, (UChar32 c, UProperty which), (c, which))
QUILLBAY_LAZY_FORWARD(kIcu, UBool, u_isULowercase, (UChar32 c), (c))
QUILLBAY_LAZY_FORWARD(kIcu, UBool, u_isUUppercase, (UChar32 c), (c))
QUILLBAY_LAZY_FORWARD(kIcu, void, ubrk_close, (UBreakIterator* bi), (bi))
QUILLBAY_LAZY_FORWARD(kIcu, int32_t, ubrk_first, (UBreakIterator* bi), (bi))
QUILLBAY_LAZY_FORWARD(kIcu, int32_t, ubrk_next, (UBreakIterator* bi), (bi))
QUILLBAY_LAZY_FORWARD(kIcu, UBreakIterator*, ubrk_open, (UBreakIteratorType type, const char* locale, const UChar* text, int32_t textLength, UErrorCode* status), (type, locale, text, textLength, status))
QUILLBAY_LAZY_FORWARD(kIcu, void, ubrk_setUText, (UBreakIterator* bi, UText* text, UErrorCode* status), (bi, text, status))
QUILLBAY_LAZY_FORWARD(kIcu, UText*, utext_close, (UText* ut), (ut))
QUILLBAY_LAZY_FORWARD(kIcu, UText*, utext_openUTF8, (UText* ut, const char* s, int64_t length, UErrorCode* status), (ut, s, length, status))
QUILLBAY_LAZY_FORWARD(kIcu, const UNormalizer2*, unorm2_getNFCInstance, (UErrorCode* status), (status))
QUILLBAY_LAZY_FORWARD(kIcu, int32_t, unorm2_normalize, (const UNormalizer2* norm2, const UChar* src, int32_t length, UChar* dest, int32_t capacity, UErrorCode* status), (norm2, src, length, dest, capacity, status))
QUILLBAY_LAZY_FORWARD(kIcu, UChar*, u_strFromUTF8, (UChar* dest, int32_t destCapacity, int32_t* pDestLength, const char* src, int32_t srcLength, UErrorCode* status), (dest, destCapacity, pDestLength, src, srcLength, status))
QUILLBAY_LAZY_FORWARD(kIcu, char*, u_strToUTF8, (char* dest, int32_t destCapacity, int32_t* pDestLength, const UChar* src, int32_t srcLength, UErrorCode* status), (dest, destCapacity, pDestLength, src, srcLength, status))
// clang-format on
