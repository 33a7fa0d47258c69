// Written by kestro-keyboard-layouts (tools/keyboard_layouts/) from the xkb layout data. Change that, not this.
#include "output/keyboard/layout_lists.h"

namespace kestro::output {
namespace {

constexpr uint8_t kPlain = 0;
constexpr uint8_t kShift = kLeftShift;
constexpr uint8_t kAltGr = kRightAlt;
constexpr uint8_t kBoth = kShift | kAltGr;
constexpr bool kDead = true;

// clang-format off
constexpr KeyPlace kList1[] = {  // French
    {'!', 55, kPlain}, {'"', 4, kPlain}, {'#', 4, kAltGr}, {'$', 28, kPlain}, {'%', 41, kShift}, {'&', 2, kPlain},
    {'\'', 5, kPlain}, {'(', 6, kPlain}, {')', 12, kPlain}, {'*', 42, kPlain}, {',', 52, kPlain}, {'-', 7, kPlain},
    {'.', 53, kShift}, {'/', 54, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift},
    {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift},
    {':', 54, kPlain}, {';', 53, kPlain}, {'<', 45, kPlain}, {'>', 45, kShift}, {'?', 52, kShift}, {'@', 11, kAltGr},
    {'A', 17, kShift}, {'M', 40, kShift}, {'Q', 31, kShift}, {'W', 46, kShift}, {'Z', 18, kShift}, {'[', 6, kAltGr},
    {'\\', 9, kAltGr}, {']', 12, kAltGr}, {'^', 10, kAltGr}, {'_', 9, kPlain}, {'`', 8, kAltGr}, {'a', 17, kPlain},
    {'m', 40, kPlain}, {'q', 31, kPlain}, {'w', 46, kPlain}, {'z', 18, kPlain}, {'{', 5, kAltGr}, {'|', 7, kAltGr},
    {'}', 13, kAltGr}};
constexpr KeyPlace kList2[] = {  // Belgian
    {'!', 9, kPlain}, {'"', 4, kPlain}, {'#', 4, kAltGr}, {'$', 28, kPlain}, {'%', 41, kShift}, {'&', 2, kPlain},
    {'\'', 5, kPlain}, {'(', 6, kPlain}, {')', 12, kPlain}, {'*', 28, kShift}, {'+', 55, kShift}, {',', 52, kPlain},
    {'-', 13, kPlain}, {'.', 53, kShift}, {'/', 54, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift},
    {'3', 4, kShift}, {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift},
    {'9', 10, kShift}, {':', 54, kPlain}, {';', 53, kPlain}, {'<', 45, kPlain}, {'=', 55, kPlain}, {'>', 45, kShift},
    {'?', 52, kShift}, {'@', 3, kAltGr}, {'A', 17, kShift}, {'M', 40, kShift}, {'Q', 31, kShift}, {'W', 46, kShift},
    {'Z', 18, kShift}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 28, kAltGr}, {'^', 27, kPlain, kDead},
    {'_', 13, kShift}, {'`', 42, kAltGr, kDead}, {'a', 17, kPlain}, {'m', 40, kPlain}, {'q', 31, kPlain},
    {'w', 46, kPlain}, {'z', 18, kPlain}, {'{', 8, kAltGr}, {'|', 2, kAltGr}, {'}', 11, kAltGr},
    {'~', 55, kAltGr, kDead}};
constexpr KeyPlace kList3[] = {  // German
    {'"', 3, kShift}, {'#', 42, kPlain}, {'&', 7, kShift}, {'\'', 42, kShift}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 17, kAltGr}, {'Y', 46, kShift},
    {'Z', 22, kShift}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 1, kPlain, kDead},
    {'_', 55, kShift}, {'`', 13, kShift, kDead}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 8, kAltGr},
    {'|', 45, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList4[] = {  // Italian
    {'"', 3, kShift}, {'#', 41, kAltGr}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 17, kAltGr}, {'[', 9, kAltGr},
    {'\\', 1, kPlain}, {']', 10, kAltGr}, {'^', 13, kShift}, {'_', 55, kShift}, {'`', 12, kAltGr}, {'{', 8, kAltGr},
    {'|', 1, kShift}, {'}', 11, kAltGr}, {'~', 13, kAltGr}};
constexpr KeyPlace kList5[] = {  // Swedish
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 28, kShift, kDead}, {'_', 55, kShift}, {'`', 13, kShift, kDead},
    {'{', 8, kAltGr}, {'|', 45, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr, kDead}};
constexpr KeyPlace kList6[] = {  // Dutch
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 11, kShift}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 28, kPlain},
    {'+', 40, kPlain}, {'-', 55, kPlain}, {'/', 12, kPlain}, {':', 54, kShift}, {';', 53, kShift}, {'<', 42, kPlain},
    {'=', 55, kShift}, {'>', 42, kShift}, {'?', 12, kShift}, {'@', 1, kPlain}, {'[', 45, kShift}, {'\\', 12, kAltGr},
    {']', 45, kPlain}, {'^', 27, kBoth}, {'_', 8, kShift}, {'`', 41, kBoth}, {'{', 9, kAltGr}, {'|', 28, kShift},
    {'}', 10, kAltGr}, {'~', 27, kAltGr}};
constexpr KeyPlace kList7[] = {  // English (UK)
    {'"', 3, kShift}, {'#', 42, kPlain}, {'@', 41, kShift}, {'\\', 45, kPlain}, {'|', 45, kShift}, {'~', 42, kShift}};
constexpr KeyPlace kList9[] = {  // Czech
    {'!', 41, kShift}, {'"', 40, kShift}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'%', 12, kShift}, {'&', 8, kAltGr},
    {'\'', 42, kShift}, {'(', 28, kShift}, {')', 28, kPlain}, {'*', 9, kAltGr}, {'+', 2, kPlain}, {'-', 55, kPlain},
    {'/', 27, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift}, {'4', 5, kShift},
    {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift}, {':', 54, kShift},
    {';', 1, kPlain}, {'<', 53, kAltGr}, {'=', 12, kPlain}, {'>', 54, kAltGr}, {'?', 53, kShift}, {'@', 3, kAltGr},
    {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 27, kAltGr}, {'\\', 45, kPlain}, {']', 28, kAltGr}, {'^', 7, kAltGr},
    {'_', 55, kShift}, {'`', 1, kAltGr}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 10, kAltGr}, {'|', 45, kShift},
    {'}', 11, kAltGr}, {'~', 31, kAltGr}};
constexpr KeyPlace kList10[] = {  // Slovak
    {'!', 41, kShift}, {'"', 40, kShift}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'%', 12, kShift}, {'&', 8, kAltGr},
    {'\'', 37, kAltGr}, {'(', 28, kShift}, {')', 42, kShift}, {'*', 9, kAltGr}, {'+', 2, kPlain}, {'-', 55, kPlain},
    {'/', 27, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift}, {'4', 5, kShift},
    {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift}, {':', 54, kShift},
    {';', 1, kPlain}, {'<', 53, kAltGr}, {'=', 12, kPlain}, {'>', 54, kAltGr}, {'?', 53, kShift}, {'@', 3, kAltGr},
    {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 27, kAltGr}, {'\\', 45, kPlain}, {']', 28, kAltGr}, {'^', 7, kAltGr},
    {'_', 55, kShift}, {'`', 1, kAltGr}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 10, kAltGr}, {'|', 45, kShift},
    {'}', 11, kAltGr}, {'~', 31, kAltGr}};
constexpr KeyPlace kList11[] = {  // Hungarian
    {'!', 5, kShift}, {'"', 3, kShift}, {'#', 47, kAltGr}, {'$', 40, kAltGr}, {'&', 48, kAltGr}, {'\'', 2, kShift},
    {'(', 9, kShift}, {')', 10, kShift}, {'*', 55, kAltGr}, {'+', 4, kShift}, {'-', 55, kPlain}, {'/', 7, kShift},
    {'0', 1, kPlain}, {':', 54, kShift}, {';', 53, kAltGr}, {'<', 52, kAltGr}, {'=', 8, kShift}, {'>', 46, kAltGr},
    {'?', 53, kShift}, {'@', 49, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 34, kAltGr}, {'\\', 17, kAltGr},
    {']', 35, kAltGr}, {'^', 4, kAltGr}, {'_', 55, kShift}, {'`', 8, kAltGr}, {'y', 46, kPlain}, {'z', 22, kPlain},
    {'{', 50, kAltGr}, {'|', 18, kAltGr}, {'}', 51, kAltGr}, {'~', 2, kAltGr}};
constexpr KeyPlace kList13[] = {  // Japanese
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 8, kShift}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 41, kShift},
    {'+', 40, kShift}, {':', 41, kPlain}, {'=', 12, kShift}, {'@', 27, kPlain}, {'[', 28, kPlain}, {'\\', 56, kPlain},
    {']', 42, kPlain}, {'^', 13, kPlain}, {'_', 56, kShift}, {'`', 27, kShift}, {'{', 28, kShift}, {'|', 14, kShift},
    {'}', 42, kShift}, {'~', 11, kShift}};
constexpr KeyPlace kList14[] = {  // Danish
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 45, kAltGr}, {']', 10, kAltGr}, {'^', 28, kShift, kDead}, {'_', 55, kShift}, {'`', 13, kShift, kDead},
    {'{', 8, kAltGr}, {'|', 13, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr, kDead}};
constexpr KeyPlace kList15[] = {  // Turkish
    {'"', 1, kPlain}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 3, kShift}, {'(', 9, kShift},
    {')', 10, kShift}, {'*', 12, kPlain}, {'+', 5, kShift}, {',', 42, kPlain}, {'-', 13, kPlain}, {'.', 55, kPlain},
    {'/', 8, kShift}, {':', 55, kShift}, {';', 42, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift},
    {'?', 12, kShift}, {'@', 17, kAltGr}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 4, kShift},
    {'_', 13, kShift}, {'`', 42, kAltGr}, {'i', 41, kPlain}, {'{', 8, kAltGr}, {'|', 13, kAltGr}, {'}', 11, kAltGr},
    {'~', 28, kAltGr}};
constexpr KeyPlace kList16[] = {  // Norwegian
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 13, kPlain}, {']', 10, kAltGr}, {'^', 28, kShift, kDead}, {'_', 55, kShift}, {'`', 13, kShift, kDead},
    {'{', 8, kAltGr}, {'|', 1, kPlain}, {'}', 11, kAltGr}, {'~', 28, kAltGr, kDead}};
constexpr KeyPlace kList17[] = {  // Turkish (F)
    {'"', 3, kShift}, {'#', 4, kAltGr}, {'&', 7, kShift}, {'\'', 8, kShift}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 1, kShift}, {'+', 1, kPlain}, {',', 55, kPlain}, {'-', 13, kPlain}, {'/', 12, kPlain}, {':', 54, kShift},
    {';', 55, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 17, kAltGr},
    {'A', 34, kShift}, {'B', 53, kShift}, {'C', 49, kShift}, {'D', 22, kShift}, {'E', 33, kShift}, {'F', 17, kShift},
    {'G', 18, kShift}, {'H', 25, kShift}, {'I', 20, kShift}, {'J', 46, kShift}, {'K', 37, kShift}, {'M', 38, kShift},
    {'N', 24, kShift}, {'O', 21, kShift}, {'Q', 27, kShift}, {'R', 23, kShift}, {'S', 52, kShift}, {'T', 36, kShift},
    {'U', 31, kShift}, {'V', 48, kShift}, {'W', 28, kShift}, {'X', 42, kShift}, {'Y', 40, kShift}, {'Z', 51, kShift},
    {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 4, kShift}, {'_', 13, kShift}, {'`', 42, kAltGr},
    {'a', 34, kPlain}, {'b', 53, kPlain}, {'c', 49, kPlain}, {'d', 22, kPlain}, {'e', 33, kPlain}, {'f', 17, kPlain},
    {'g', 18, kPlain}, {'h', 25, kPlain}, {'i', 32, kPlain}, {'j', 46, kPlain}, {'k', 37, kPlain}, {'m', 38, kPlain},
    {'n', 24, kPlain}, {'o', 21, kPlain}, {'q', 27, kPlain}, {'r', 23, kPlain}, {'s', 52, kPlain}, {'t', 36, kPlain},
    {'u', 31, kPlain}, {'v', 48, kPlain}, {'w', 28, kPlain}, {'x', 42, kPlain}, {'y', 40, kPlain}, {'z', 51, kPlain},
    {'{', 8, kAltGr}, {'|', 13, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList19[] = {  // Portuguese
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 27, kShift},
    {'+', 27, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr}, {'\\', 1, kPlain},
    {']', 10, kAltGr}, {'^', 42, kShift, kDead}, {'_', 55, kShift}, {'`', 28, kShift, kDead}, {'{', 8, kAltGr},
    {'|', 1, kShift}, {'}', 11, kAltGr}, {'~', 42, kPlain, kDead}};
constexpr KeyPlace kList20[] = {  // Spanish
    {'"', 3, kShift}, {'#', 4, kAltGr}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 1, kAltGr}, {']', 10, kAltGr}, {'^', 27, kShift, kDead}, {'_', 55, kShift}, {'`', 27, kPlain, kDead},
    {'{', 8, kAltGr}, {'|', 2, kAltGr}, {'}', 11, kAltGr}, {'~', 5, kAltGr}};
constexpr KeyPlace kList21[] = {  // Spanish (Latin American)
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 28, kShift},
    {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 41, kShift}, {'\\', 12, kAltGr},
    {']', 42, kShift}, {'^', 41, kAltGr, kDead}, {'_', 55, kShift}, {'`', 42, kAltGr, kDead}, {'{', 41, kPlain},
    {'|', 1, kPlain}, {'}', 42, kPlain}, {'~', 5, kAltGr}};
constexpr KeyPlace kList22[] = {  // Slovenian
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 13, kShift},
    {'+', 13, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 49, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift},
    {'[', 34, kAltGr}, {'\\', 17, kAltGr}, {']', 35, kAltGr}, {'^', 4, kBoth}, {'_', 55, kShift}, {'`', 8, kBoth},
    {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 50, kAltGr}, {'|', 18, kAltGr}, {'}', 51, kAltGr}, {'~', 2, kBoth}};
constexpr KeyPlace kList23[] = {  // German (Switzerland)
    {'!', 28, kShift}, {'"', 3, kShift}, {'#', 4, kAltGr}, {'$', 42, kPlain}, {'&', 7, kShift}, {'\'', 12, kPlain},
    {'(', 9, kShift}, {')', 10, kShift}, {'*', 4, kShift}, {'+', 2, kShift}, {'-', 55, kPlain}, {'/', 8, kShift},
    {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift},
    {'@', 3, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 27, kAltGr}, {'\\', 45, kAltGr}, {']', 10, kAltGr},
    {'^', 13, kPlain, kDead}, {'_', 55, kShift}, {'`', 13, kShift, kDead}, {'y', 46, kPlain}, {'z', 22, kPlain},
    {'{', 41, kAltGr}, {'|', 2, kAltGr}, {'}', 11, kAltGr}, {'~', 13, kAltGr, kDead}};
constexpr KeyPlace kList24[] = {  // Icelandic
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 28, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 42, kShift},
    {'+', 42, kPlain}, {'-', 13, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 28, kShift}, {'@', 17, kAltGr}, {'[', 9, kAltGr}, {'\\', 12, kAltGr},
    {']', 10, kAltGr}, {'^', 40, kAltGr}, {'_', 13, kShift}, {'`', 42, kAltGr}, {'{', 8, kAltGr}, {'|', 26, kAltGr},
    {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList25[] = {  // Lithuanian
    {'!', 2, kBoth}, {'#', 4, kBoth}, {'$', 5, kBoth}, {'%', 6, kBoth}, {'&', 8, kBoth}, {'*', 9, kBoth},
    {'+', 13, kBoth}, {'0', 11, kAltGr}, {'1', 2, kAltGr}, {'2', 3, kAltGr}, {'3', 4, kAltGr}, {'4', 5, kAltGr},
    {'5', 6, kAltGr}, {'6', 7, kAltGr}, {'7', 8, kAltGr}, {'8', 9, kAltGr}, {'9', 10, kAltGr}, {'=', 13, kAltGr},
    {'@', 17, kAltGr}, {'^', 7, kBoth}};
constexpr KeyPlace kList27[] = {  // French (Canada)
    {'"', 3, kShift}, {'#', 1, kPlain}, {'\'', 53, kShift}, {'/', 4, kShift}, {'<', 42, kPlain}, {'>', 42, kShift},
    {'?', 7, kShift}, {'@', 3, kAltGr}, {'[', 27, kAltGr}, {'\\', 1, kAltGr}, {']', 28, kAltGr},
    {'^', 27, kPlain, kDead}, {'`', 41, kPlain, kDead}, {'{', 41, kAltGr}, {'|', 1, kShift}, {'}', 42, kAltGr},
    {'~', 40, kAltGr}};
constexpr KeyPlace kList28[] = {  // Maltese
    {'"', 3, kShift}, {'#', 42, kPlain}, {'@', 41, kShift}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr},
    {'`', 1, kAltGr}, {'{', 8, kAltGr}, {'|', 45, kBoth}, {'}', 11, kAltGr}, {'~', 42, kShift}};
constexpr KeyPlace kList29[] = {  // Albanian
    {'"', 3, kShift}, {'\'', 28, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain}, {'>', 45, kShift},
    {'@', 28, kPlain}, {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 41, kPlain}, {'\\', 1, kPlain}, {']', 42, kPlain},
    {'`', 8, kAltGr}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 41, kShift}, {'|', 1, kShift}, {'}', 42, kShift},
    {'~', 2, kAltGr}};
constexpr KeyPlace kList30[] = {  // Croatian
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 13, kShift},
    {'+', 13, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 49, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift},
    {'[', 34, kAltGr}, {'\\', 17, kAltGr}, {']', 35, kAltGr}, {'^', 4, kAltGr}, {'_', 55, kShift}, {'y', 46, kPlain},
    {'z', 22, kPlain}, {'{', 50, kAltGr}, {'|', 18, kAltGr}, {'}', 51, kAltGr}};
constexpr KeyPlace kList31[] = {  // Bosnian
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 13, kShift},
    {'+', 13, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 49, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift},
    {'[', 34, kAltGr}, {'\\', 17, kAltGr}, {']', 35, kAltGr}, {'^', 4, kBoth}, {'_', 55, kShift}, {'y', 46, kPlain},
    {'z', 22, kPlain}, {'{', 50, kAltGr}, {'|', 18, kAltGr}, {'}', 51, kAltGr}};
constexpr KeyPlace kList38[] = {  // English (Nigeria)
    {'$', 5, kAltGr}};
constexpr KeyPlace kList49[] = {  // Berber (Algeria, Latin)
    {'!', 55, kPlain}, {'"', 4, kPlain}, {'#', 4, kAltGr}, {'$', 28, kPlain}, {'%', 41, kShift}, {'&', 2, kPlain},
    {'\'', 5, kPlain}, {'(', 6, kPlain}, {')', 12, kPlain}, {'*', 42, kPlain}, {',', 52, kPlain}, {'-', 7, kPlain},
    {'.', 53, kShift}, {'/', 54, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift},
    {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift},
    {':', 54, kPlain}, {';', 53, kPlain}, {'<', 45, kPlain}, {'>', 45, kShift}, {'?', 52, kShift}, {'@', 11, kAltGr},
    {'A', 17, kShift}, {'M', 40, kShift}, {'Q', 31, kShift}, {'W', 46, kShift}, {'Z', 18, kShift}, {'[', 6, kAltGr},
    {'\\', 9, kAltGr}, {']', 12, kAltGr}, {'^', 10, kAltGr}, {'_', 9, kPlain}, {'`', 8, kAltGr}, {'a', 17, kPlain},
    {'m', 40, kPlain}, {'q', 31, kPlain}, {'w', 46, kPlain}, {'z', 18, kPlain}, {'{', 5, kAltGr}, {'|', 7, kAltGr},
    {'}', 13, kAltGr}, {'~', 3, kAltGr}};
constexpr KeyPlace kList50[] = {  // French (Democratic Republic of the Congo)
    {'!', 55, kPlain}, {'"', 42, kPlain}, {'#', 2, kAltGr}, {'$', 28, kAltGr}, {'%', 12, kAltGr}, {'&', 2, kPlain},
    {'\'', 55, kShift}, {'(', 5, kPlain}, {')', 8, kPlain}, {'*', 28, kPlain}, {',', 52, kPlain}, {'.', 53, kShift},
    {'/', 54, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift}, {'4', 5, kShift},
    {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift}, {':', 54, kPlain},
    {';', 53, kPlain}, {'<', 6, kAltGr}, {'>', 7, kAltGr}, {'?', 52, kShift}, {'@', 3, kAltGr}, {'A', 17, kShift},
    {'M', 40, kShift}, {'Q', 31, kShift}, {'W', 46, kShift}, {'Z', 18, kShift}, {'[', 5, kAltGr}, {'\\', 45, kPlain},
    {']', 8, kAltGr}, {'^', 28, kShift}, {'a', 17, kPlain}, {'m', 40, kPlain}, {'q', 31, kPlain}, {'w', 46, kPlain},
    {'z', 18, kPlain}, {'{', 6, kPlain}, {'|', 45, kShift}, {'}', 7, kPlain}};
constexpr KeyPlace kList55[] = {  // Kurdish (Iraq, Latin Q)
    {'"', 1, kPlain}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 3, kShift}, {'(', 9, kShift},
    {')', 10, kShift}, {'*', 12, kPlain}, {'+', 5, kShift}, {',', 42, kPlain}, {'-', 13, kPlain}, {'.', 55, kPlain},
    {'/', 8, kShift}, {':', 55, kShift}, {';', 42, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift},
    {'?', 12, kShift}, {'@', 17, kAltGr}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 4, kShift},
    {'_', 13, kShift}, {'`', 42, kAltGr}, {'{', 8, kAltGr}, {'|', 13, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList56[] = {  // Crimean Tatar (Turkish Q)
    {'"', 1, kPlain}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 3, kShift}, {'(', 9, kShift},
    {')', 10, kShift}, {'*', 12, kAltGr}, {'+', 5, kShift}, {',', 42, kPlain}, {'-', 13, kPlain}, {'.', 55, kPlain},
    {'/', 8, kShift}, {':', 55, kShift}, {';', 42, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift},
    {'?', 12, kBoth}, {'@', 17, kAltGr}, {'X', 12, kShift}, {'[', 9, kAltGr}, {'\\', 1, kShift}, {']', 10, kAltGr},
    {'^', 4, kShift}, {'_', 13, kShift}, {'`', 42, kAltGr}, {'i', 41, kPlain}, {'x', 12, kPlain}, {'{', 8, kAltGr},
    {'|', 13, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList57[] = {  // Portuguese (Brazil)
    {'"', 1, kShift}, {'\'', 1, kPlain}, {'/', 56, kPlain}, {':', 55, kShift}, {';', 55, kPlain}, {'?', 56, kShift},
    {'[', 28, kPlain}, {'\\', 45, kPlain}, {']', 42, kPlain}, {'^', 41, kShift, kDead}, {'`', 27, kShift, kDead},
    {'{', 28, kShift}, {'|', 45, kShift}, {'}', 42, kShift}, {'~', 41, kPlain, kDead}};
constexpr KeyPlace kList59[] = {  // German (no dead keys)
    {'"', 3, kShift}, {'#', 42, kPlain}, {'&', 7, kShift}, {'\'', 42, kShift}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 17, kAltGr}, {'Y', 46, kShift},
    {'Z', 22, kShift}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 1, kPlain}, {'_', 55, kShift},
    {'`', 13, kShift}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 8, kAltGr}, {'|', 45, kAltGr}, {'}', 11, kAltGr},
    {'~', 28, kAltGr}};
constexpr KeyPlace kList61[] = {  // Belgian (no dead keys)
    {'!', 9, kPlain}, {'"', 4, kPlain}, {'#', 4, kAltGr}, {'$', 28, kPlain}, {'%', 41, kShift}, {'&', 2, kPlain},
    {'\'', 5, kPlain}, {'(', 6, kPlain}, {')', 12, kPlain}, {'*', 28, kShift}, {'+', 55, kShift}, {',', 52, kPlain},
    {'-', 13, kPlain}, {'.', 53, kShift}, {'/', 54, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift},
    {'3', 4, kShift}, {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift},
    {'9', 10, kShift}, {':', 54, kPlain}, {';', 53, kPlain}, {'<', 45, kPlain}, {'=', 55, kPlain}, {'>', 45, kShift},
    {'?', 52, kShift}, {'@', 3, kAltGr}, {'A', 17, kShift}, {'M', 40, kShift}, {'Q', 31, kShift}, {'W', 46, kShift},
    {'Z', 18, kShift}, {'[', 9, kAltGr}, {'\\', 12, kAltGr}, {']', 28, kAltGr}, {'^', 27, kPlain}, {'_', 13, kShift},
    {'`', 42, kAltGr}, {'a', 17, kPlain}, {'m', 40, kPlain}, {'q', 31, kPlain}, {'w', 46, kPlain}, {'z', 18, kPlain},
    {'{', 8, kAltGr}, {'|', 2, kAltGr}, {'}', 11, kAltGr}, {'~', 55, kAltGr}};
constexpr KeyPlace kList62[] = {  // Portuguese (Brazil, no dead keys)
    {'"', 1, kShift}, {'\'', 1, kPlain}, {'/', 56, kPlain}, {':', 55, kShift}, {';', 55, kPlain}, {'?', 56, kShift},
    {'[', 28, kPlain}, {'\\', 45, kPlain}, {']', 42, kPlain}, {'^', 41, kShift}, {'`', 27, kShift}, {'{', 28, kShift},
    {'|', 45, kShift}, {'}', 42, kShift}, {'~', 41, kPlain}};
constexpr KeyPlace kList63[] = {  // German (Switzerland, no dead keys)
    {'!', 28, kShift}, {'"', 3, kShift}, {'#', 4, kAltGr}, {'$', 42, kPlain}, {'&', 7, kShift}, {'\'', 12, kPlain},
    {'(', 9, kShift}, {')', 10, kShift}, {'*', 4, kShift}, {'+', 2, kShift}, {'-', 55, kPlain}, {'/', 8, kShift},
    {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift},
    {'@', 3, kAltGr}, {'Y', 46, kShift}, {'Z', 22, kShift}, {'[', 27, kAltGr}, {'\\', 45, kAltGr}, {']', 10, kAltGr},
    {'^', 13, kPlain}, {'_', 55, kShift}, {'`', 13, kShift}, {'y', 46, kPlain}, {'z', 22, kPlain}, {'{', 41, kAltGr},
    {'|', 2, kAltGr}, {'}', 11, kAltGr}, {'~', 13, kAltGr}};
constexpr KeyPlace kList65[] = {  // Danish (no dead keys)
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 45, kAltGr}, {']', 10, kAltGr}, {'^', 28, kShift}, {'_', 55, kShift}, {'`', 13, kShift}, {'{', 8, kAltGr},
    {'|', 13, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList66[] = {  // Estonian (no dead keys)
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 13, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 1, kPlain}, {'_', 55, kShift}, {'`', 13, kShift}, {'{', 8, kAltGr},
    {'|', 45, kAltGr}, {'}', 11, kAltGr}};
constexpr KeyPlace kList67[] = {  // Spanish (no dead keys)
    {'"', 3, kShift}, {'#', 4, kAltGr}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 1, kAltGr}, {']', 10, kAltGr}, {'^', 27, kShift}, {'_', 55, kShift}, {'`', 27, kPlain}, {'{', 8, kAltGr},
    {'|', 2, kAltGr}, {'}', 11, kAltGr}, {'~', 5, kAltGr}};
constexpr KeyPlace kList68[] = {  // Finnish (classic, no dead keys)
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 12, kAltGr}, {']', 10, kAltGr}, {'^', 28, kShift}, {'_', 55, kShift}, {'`', 13, kShift}, {'{', 8, kAltGr},
    {'|', 45, kAltGr}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList70[] = {  // Spanish (Latin American, no dead keys)
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 28, kShift},
    {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr}, {'\\', 12, kAltGr},
    {']', 10, kAltGr}, {'^', 27, kShift}, {'_', 55, kShift}, {'`', 27, kPlain}, {'{', 8, kAltGr}, {'|', 1, kPlain},
    {'}', 11, kAltGr}, {'~', 5, kAltGr}};
constexpr KeyPlace kList73[] = {  // Norwegian (no dead keys)
    {'"', 3, kShift}, {'$', 5, kAltGr}, {'&', 7, kShift}, {'\'', 42, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 42, kShift}, {'+', 12, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr},
    {'\\', 13, kPlain}, {']', 10, kAltGr}, {'^', 28, kShift}, {'_', 55, kShift}, {'`', 13, kShift}, {'{', 8, kAltGr},
    {'|', 1, kPlain}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList74[] = {  // Portuguese (no dead keys)
    {'"', 3, kShift}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift}, {'*', 27, kShift},
    {'+', 27, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift}, {'<', 45, kPlain},
    {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 3, kAltGr}, {'[', 9, kAltGr}, {'\\', 1, kPlain},
    {']', 10, kAltGr}, {'^', 42, kShift}, {'_', 55, kShift}, {'`', 28, kShift}, {'{', 8, kAltGr}, {'|', 1, kShift},
    {'}', 11, kAltGr}, {'~', 42, kPlain}};
constexpr KeyPlace kList76[] = {  // Czech (QWERTY)
    {'!', 41, kShift}, {'"', 40, kShift}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'%', 12, kShift}, {'&', 8, kAltGr},
    {'\'', 42, kShift}, {'(', 28, kShift}, {')', 28, kPlain}, {'*', 9, kAltGr}, {'+', 2, kPlain}, {'-', 55, kPlain},
    {'/', 27, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift}, {'4', 5, kShift},
    {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift}, {':', 54, kShift},
    {';', 1, kPlain}, {'<', 53, kAltGr}, {'=', 12, kPlain}, {'>', 54, kAltGr}, {'?', 53, kShift}, {'@', 3, kAltGr},
    {'[', 27, kAltGr}, {'\\', 45, kPlain}, {']', 28, kAltGr}, {'^', 7, kAltGr}, {'_', 55, kShift}, {'`', 1, kAltGr},
    {'{', 50, kAltGr}, {'|', 45, kShift}, {'}', 51, kAltGr}, {'~', 31, kAltGr}};
constexpr KeyPlace kList77[] = {  // Slovak (QWERTY)
    {'!', 41, kShift}, {'"', 40, kShift}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'%', 12, kShift}, {'&', 8, kAltGr},
    {'\'', 37, kAltGr}, {'(', 28, kShift}, {')', 42, kShift}, {'*', 9, kAltGr}, {'+', 2, kPlain}, {'-', 55, kPlain},
    {'/', 27, kShift}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift}, {'3', 4, kShift}, {'4', 5, kShift},
    {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift}, {'9', 10, kShift}, {':', 54, kShift},
    {';', 1, kPlain}, {'<', 53, kAltGr}, {'=', 12, kPlain}, {'>', 54, kAltGr}, {'?', 53, kShift}, {'@', 3, kAltGr},
    {'[', 27, kAltGr}, {'\\', 45, kPlain}, {']', 28, kAltGr}, {'^', 7, kAltGr}, {'_', 55, kShift}, {'`', 1, kAltGr},
    {'{', 10, kAltGr}, {'|', 45, kShift}, {'}', 11, kAltGr}, {'~', 31, kAltGr}};
constexpr KeyPlace kList78[] = {  // Hungarian (QWERTY)
    {'!', 5, kShift}, {'"', 3, kShift}, {'#', 47, kAltGr}, {'$', 40, kAltGr}, {'&', 48, kAltGr}, {'\'', 2, kShift},
    {'(', 9, kShift}, {')', 10, kShift}, {'*', 55, kAltGr}, {'+', 4, kShift}, {'-', 55, kPlain}, {'/', 7, kShift},
    {'0', 1, kAltGr}, {':', 54, kShift}, {';', 53, kAltGr}, {'<', 45, kPlain}, {'=', 8, kShift}, {'>', 45, kShift},
    {'?', 53, kShift}, {'@', 49, kAltGr}, {'[', 34, kAltGr}, {'\\', 17, kAltGr}, {']', 35, kAltGr}, {'^', 4, kAltGr},
    {'_', 55, kShift}, {'`', 8, kAltGr}, {'{', 50, kAltGr}, {'|', 18, kAltGr}, {'}', 51, kAltGr}, {'~', 2, kAltGr}};
constexpr KeyPlace kList79[] = {  // Lithuanian (standard)
    {'!', 2, kPlain}, {'"', 41, kAltGr}, {'#', 4, kAltGr}, {'$', 5, kAltGr}, {'%', 13, kAltGr}, {'&', 8, kAltGr},
    {'\'', 12, kAltGr}, {'(', 10, kPlain}, {')', 11, kPlain}, {'*', 9, kAltGr}, {'+', 12, kShift}, {',', 7, kPlain},
    {'-', 3, kPlain}, {'.', 8, kPlain}, {'/', 4, kPlain}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift},
    {'3', 4, kShift}, {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift},
    {'9', 10, kShift}, {':', 6, kPlain}, {';', 5, kPlain}, {'<', 45, kPlain}, {'=', 9, kPlain}, {'>', 45, kShift},
    {'?', 12, kPlain}, {'@', 2, kAltGr}, {'F', 54, kShift}, {'Q', 42, kShift}, {'W', 28, kShift}, {'X', 13, kShift},
    {'[', 10, kAltGr}, {'\\', 55, kAltGr}, {']', 11, kAltGr}, {'^', 7, kAltGr}, {'_', 3, kAltGr}, {'f', 54, kPlain},
    {'q', 42, kPlain}, {'w', 28, kPlain}, {'x', 13, kPlain}, {'{', 27, kAltGr}, {'|', 42, kAltGr}, {'}', 28, kAltGr}};
constexpr KeyPlace kList80[] = {  // Italian (IBM 142)
    {'"', 3, kShift}, {'#', 4, kAltGr}, {'&', 7, kShift}, {'\'', 12, kPlain}, {'(', 9, kShift}, {')', 10, kShift},
    {'*', 28, kShift}, {'+', 28, kPlain}, {'-', 55, kPlain}, {'/', 8, kShift}, {':', 54, kShift}, {';', 53, kShift},
    {'<', 45, kPlain}, {'=', 11, kShift}, {'>', 45, kShift}, {'?', 12, kShift}, {'@', 17, kAltGr}, {'[', 9, kAltGr},
    {'\\', 1, kPlain}, {']', 10, kAltGr}, {'^', 13, kShift}, {'_', 55, kShift}, {'`', 42, kAltGr}, {'{', 8, kAltGr},
    {'|', 1, kShift}, {'}', 11, kAltGr}, {'~', 28, kAltGr}};
constexpr KeyPlace kList81[] = {  // French (BEPO)
    {'!', 22, kShift}, {'"', 2, kPlain}, {'#', 1, kShift}, {'$', 1, kPlain}, {'%', 13, kPlain}, {'&', 19, kAltGr},
    {'\'', 51, kPlain}, {'(', 5, kPlain}, {')', 6, kPlain}, {'*', 11, kPlain}, {'+', 8, kPlain}, {',', 35, kPlain},
    {'-', 9, kPlain}, {'.', 49, kPlain}, {'/', 10, kPlain}, {'0', 11, kShift}, {'1', 2, kShift}, {'2', 3, kShift},
    {'3', 4, kShift}, {'4', 5, kShift}, {'5', 6, kShift}, {'6', 7, kShift}, {'7', 8, kShift}, {'8', 9, kShift},
    {'9', 10, kShift}, {':', 49, kShift}, {';', 35, kShift}, {'<', 3, kAltGr}, {'=', 12, kPlain}, {'>', 4, kAltGr},
    {'?', 51, kShift}, {'@', 7, kPlain}, {'B', 17, kShift}, {'C', 36, kShift}, {'D', 24, kShift}, {'E', 34, kShift},
    {'F', 55, kShift}, {'G', 53, kShift}, {'H', 54, kShift}, {'I', 33, kShift}, {'J', 26, kShift}, {'K', 50, kShift},
    {'L', 25, kShift}, {'M', 41, kShift}, {'N', 40, kShift}, {'O', 20, kShift}, {'P', 19, kShift}, {'Q', 52, kShift},
    {'R', 39, kShift}, {'S', 38, kShift}, {'T', 37, kShift}, {'U', 32, kShift}, {'V', 23, kShift}, {'W', 28, kShift},
    {'X', 48, kShift}, {'Y', 47, kShift}, {'Z', 27, kShift}, {'[', 5, kAltGr}, {'\\', 46, kAltGr}, {']', 6, kAltGr},
    {'^', 7, kAltGr}, {'_', 61, kAltGr}, {'`', 13, kShift}, {'b', 17, kPlain}, {'c', 36, kPlain}, {'d', 24, kPlain},
    {'e', 34, kPlain}, {'f', 55, kPlain}, {'g', 53, kPlain}, {'h', 54, kPlain}, {'i', 33, kPlain}, {'j', 26, kPlain},
    {'k', 50, kPlain}, {'l', 25, kPlain}, {'m', 41, kPlain}, {'n', 40, kPlain}, {'o', 20, kPlain}, {'p', 19, kPlain},
    {'q', 52, kPlain}, {'r', 39, kPlain}, {'s', 38, kPlain}, {'t', 37, kPlain}, {'u', 32, kPlain}, {'v', 23, kPlain},
    {'w', 28, kPlain}, {'x', 48, kPlain}, {'y', 47, kPlain}, {'z', 27, kPlain}, {'{', 47, kAltGr}, {'|', 17, kAltGr},
    {'}', 48, kAltGr}, {'~', 50, kAltGr}};
constexpr KeyPlace kList82[] = {  // English (UK, Macintosh)
    {'#', 4, kAltGr}, {'`', 45, kPlain}, {'~', 45, kShift}};
constexpr KeyPlace kList83[] = {  // English (Dvorak)
    {'"', 17, kShift}, {'\'', 17, kPlain}, {'+', 28, kShift}, {',', 18, kPlain}, {'-', 41, kPlain}, {'.', 19, kPlain},
    {'/', 27, kPlain}, {':', 46, kShift}, {';', 46, kPlain}, {'<', 45, kPlain}, {'=', 28, kPlain}, {'>', 19, kShift},
    {'?', 27, kShift}, {'B', 51, kShift}, {'C', 24, kShift}, {'D', 36, kShift}, {'E', 33, kShift}, {'F', 22, kShift},
    {'G', 23, kShift}, {'H', 37, kShift}, {'I', 35, kShift}, {'J', 48, kShift}, {'K', 49, kShift}, {'L', 26, kShift},
    {'N', 39, kShift}, {'O', 32, kShift}, {'P', 20, kShift}, {'Q', 47, kShift}, {'R', 25, kShift}, {'S', 40, kShift},
    {'T', 38, kShift}, {'U', 34, kShift}, {'V', 54, kShift}, {'W', 53, kShift}, {'X', 50, kShift}, {'Y', 21, kShift},
    {'Z', 55, kShift}, {'[', 12, kPlain}, {']', 13, kPlain}, {'_', 41, kShift}, {'b', 51, kPlain}, {'c', 24, kPlain},
    {'d', 36, kPlain}, {'e', 33, kPlain}, {'f', 22, kPlain}, {'g', 23, kPlain}, {'h', 37, kPlain}, {'i', 35, kPlain},
    {'j', 48, kPlain}, {'k', 49, kPlain}, {'l', 26, kPlain}, {'n', 39, kPlain}, {'o', 32, kPlain}, {'p', 20, kPlain},
    {'q', 47, kPlain}, {'r', 25, kPlain}, {'s', 40, kPlain}, {'t', 38, kPlain}, {'u', 34, kPlain}, {'v', 54, kPlain},
    {'w', 53, kPlain}, {'x', 50, kPlain}, {'y', 21, kPlain}, {'z', 55, kPlain}, {'{', 12, kShift}, {'}', 13, kShift}};
constexpr KeyPlace kList84[] = {  // English (Colemak)
    {':', 26, kShift}, {';', 26, kPlain}, {'D', 35, kShift}, {'E', 38, kShift}, {'F', 19, kShift}, {'G', 21, kShift},
    {'I', 39, kShift}, {'J', 22, kShift}, {'K', 51, kShift}, {'L', 23, kShift}, {'N', 37, kShift}, {'O', 40, kShift},
    {'P', 20, kShift}, {'R', 32, kShift}, {'S', 33, kShift}, {'T', 34, kShift}, {'U', 24, kShift}, {'Y', 25, kShift},
    {'d', 35, kPlain}, {'e', 38, kPlain}, {'f', 19, kPlain}, {'g', 21, kPlain}, {'i', 39, kPlain}, {'j', 22, kPlain},
    {'k', 51, kPlain}, {'l', 23, kPlain}, {'n', 37, kPlain}, {'o', 40, kPlain}, {'p', 20, kPlain}, {'r', 32, kPlain},
    {'s', 33, kPlain}, {'t', 34, kPlain}, {'u', 24, kPlain}, {'y', 25, kPlain}};
constexpr KeyPlace kList85[] = {  // English (Workman)
    {':', 26, kShift}, {';', 26, kPlain}, {'B', 21, kShift}, {'C', 49, kShift}, {'D', 18, kShift}, {'E', 38, kShift},
    {'F', 23, kShift}, {'H', 33, kShift}, {'I', 40, kShift}, {'J', 22, kShift}, {'K', 51, kShift}, {'L', 52, kShift},
    {'M', 48, kShift}, {'N', 37, kShift}, {'O', 39, kShift}, {'P', 25, kShift}, {'R', 19, kShift}, {'T', 34, kShift},
    {'U', 24, kShift}, {'V', 50, kShift}, {'W', 20, kShift}, {'Y', 36, kShift}, {'b', 21, kPlain}, {'c', 49, kPlain},
    {'d', 18, kPlain}, {'e', 38, kPlain}, {'f', 23, kPlain}, {'h', 33, kPlain}, {'i', 40, kPlain}, {'j', 22, kPlain},
    {'k', 51, kPlain}, {'l', 52, kPlain}, {'m', 48, kPlain}, {'n', 37, kPlain}, {'o', 39, kPlain}, {'p', 25, kPlain},
    {'r', 19, kPlain}, {'t', 34, kPlain}, {'u', 24, kPlain}, {'v', 50, kPlain}, {'w', 20, kPlain}, {'y', 36, kPlain}};
constexpr KeyPlace kList86[] = {  // English (UK, Dvorak, with UK punctuation)
    {'"', 3, kShift}, {'#', 42, kPlain}, {',', 18, kPlain}, {'.', 19, kPlain}, {'/', 17, kPlain}, {':', 46, kShift},
    {';', 46, kPlain}, {'<', 18, kShift}, {'>', 19, kShift}, {'?', 17, kShift}, {'@', 41, kShift}, {'B', 51, kShift},
    {'C', 24, kShift}, {'D', 36, kShift}, {'E', 33, kShift}, {'F', 22, kShift}, {'G', 23, kShift}, {'H', 37, kShift},
    {'I', 35, kShift}, {'J', 48, kShift}, {'K', 49, kShift}, {'L', 26, kShift}, {'N', 39, kShift}, {'O', 32, kShift},
    {'P', 20, kShift}, {'Q', 47, kShift}, {'R', 25, kShift}, {'S', 40, kShift}, {'T', 38, kShift}, {'U', 34, kShift},
    {'V', 54, kShift}, {'W', 53, kShift}, {'X', 50, kShift}, {'Y', 21, kShift}, {'Z', 55, kShift}, {'\\', 45, kPlain},
    {'b', 51, kPlain}, {'c', 24, kPlain}, {'d', 36, kPlain}, {'e', 33, kPlain}, {'f', 22, kPlain}, {'g', 23, kPlain},
    {'h', 37, kPlain}, {'i', 35, kPlain}, {'j', 48, kPlain}, {'k', 49, kPlain}, {'l', 26, kPlain}, {'n', 39, kPlain},
    {'o', 32, kPlain}, {'p', 20, kPlain}, {'q', 47, kPlain}, {'r', 25, kPlain}, {'s', 40, kPlain}, {'t', 38, kPlain},
    {'u', 34, kPlain}, {'v', 54, kPlain}, {'w', 53, kPlain}, {'x', 50, kPlain}, {'y', 21, kPlain}, {'z', 55, kPlain},
    {'|', 45, kShift}, {'~', 42, kShift}};

}  // namespace

std::span<const KeyPlace> DifferencesFromUs(int layout) {
  switch (layout) {
    case 1: case 51: case 52: case 53: return kList1;
    case 2: return kList2;
    case 3: return kList3;
    case 4: return kList4;
    case 5: return kList5;
    case 6: return kList6;
    case 7: case 8: return kList7;
    case 9: return kList9;
    case 10: return kList10;
    case 11: return kList11;
    case 13: return kList13;
    case 14: return kList14;
    case 15: return kList15;
    case 16: return kList16;
    case 17: return kList17;
    case 19: return kList19;
    case 20: return kList20;
    case 21: return kList21;
    case 22: return kList22;
    case 23: return kList23;
    case 24: return kList24;
    case 25: return kList25;
    case 27: return kList27;
    case 28: return kList28;
    case 29: return kList29;
    case 30: return kList30;
    case 31: case 32: case 33: return kList31;
    case 38: case 39: return kList38;
    case 49: return kList49;
    case 50: return kList50;
    case 55: return kList55;
    case 56: return kList56;
    case 57: return kList57;
    case 59: case 60: return kList59;
    case 61: return kList61;
    case 62: return kList62;
    case 63: case 64: return kList63;
    case 65: case 69: return kList65;
    case 66: return kList66;
    case 67: return kList67;
    case 68: case 75: return kList68;
    case 70: return kList70;
    case 73: return kList73;
    case 74: return kList74;
    case 76: return kList76;
    case 77: return kList77;
    case 78: return kList78;
    case 79: return kList79;
    case 80: return kList80;
    case 81: return kList81;
    case 82: return kList82;
    case 83: return kList83;
    case 84: return kList84;
    case 85: return kList85;
    case 86: return kList86;
    default: return {};
  }
}
// clang-format on

}  // namespace kestro::output
