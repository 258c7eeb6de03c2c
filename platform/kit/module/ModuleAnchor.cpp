// The module's objects come from the static libraries linked whole; this file only gives the target a source.
