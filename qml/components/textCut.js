.pragma library

// The first `limit` characters of text. A character is a Unicode code point:
// one outside the Basic Multilingual Plane (an emoji, many CJK ideographs)
// is two UTF-16 units of a string but one character, and is kept or cut
// whole, never split into a lone surrogate.
function firstCharacters(text, limit) {
    var end = 0
    for (var count = 0; count < limit && end < text.length; ++count) {
        var unit = text.charCodeAt(end)
        var paired = unit >= 0xd800 && unit <= 0xdbff && end + 1 < text.length
                && text.charCodeAt(end + 1) >= 0xdc00 && text.charCodeAt(end + 1) <= 0xdfff
        end += paired ? 2 : 1
    }
    return text.substring(0, end)
}
