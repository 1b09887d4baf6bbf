#pragma once
// Hepburn romaji and kana, for a window whose font has no kana: the search text is typed
// in romaji and decoded kana are shown in romaji. Lower case stands for hiragana, upper
// case for katakana ("sakura" さくら, "SAKURA" サクラ).
#include <cstdint>
#include <string>
#include <vector>

// "sakura", "toukyou", "kitte", "kyou", "kin'en", "konnichiwa"; a syllable is katakana when
// its first letter is upper case. A doubled consonant gives a small tsu; "n" before a
// consonant or at the end, "n'" and "nn" before a consonant give ん; '-' gives the long
// vowel mark ー. Small kana: "xa", "xtsu", "xya" (or "l" for "x"). Whatever forms no
// syllable stays as it is, so digits and Latin words such as "HP" pass through.
std::vector<uint32_t> romaji_to_kana(const std::string& romaji);

// The other way, for display: contractions ("kya"), small tsu as a doubled consonant
// ("kitte", "matcha"), "n'" where "n" alone would read as the start of a syllable, "di"
// and "du" for ぢ and づ so that each reading is unique; every other code point is appended
// as UTF-8. romaji_to_kana gives the kana back.
std::string kana_to_romaji(const std::vector<uint32_t>& text);

// Whether c is a kana that kana_to_romaji writes in romaji.
bool is_romaji_kana(uint32_t c);
