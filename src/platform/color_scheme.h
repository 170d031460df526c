#pragma once

namespace velkin {

// Light or dark, as the desktop's appearance setting asks for it.
enum class ColorScheme
{
    noPreference, // the desktop says nothing: the toolkit's own palette
    dark,
    light,
};

} // namespace velkin
