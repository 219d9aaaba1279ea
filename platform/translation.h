#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Texts the program says to a person through assistive technologies, in the player's language.
// They are written in English; the window system's binding answers with its translation, chosen
// by the system's locale (Qt Linguist's files under translations/, one per language), and with
// the English text where it has none or where no binding is there. `context` groups the texts as
// the translation files do, by the class that says them. Qt's lupdate finds the calls
// (`-tr-function-alias translate+=Translate`): the context and the text are string literals.
std::string Translate(const char* context, const char* source_text);

// A text with its %1, %2 ... %9 replaced by the arguments in that order, as Qt's arg() does, so
// that a translation may put them where its language wants them.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> arguments);
