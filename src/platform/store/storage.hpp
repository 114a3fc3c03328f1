#pragma once

namespace lockhaul {

/// Where the stored settings keep what is written, as opening the store left it.
enum class Storage {
    /// settings.db in the data folder: every write is on disk when it returns.
    File,
    /// A database in memory, as asked for (tests, or before the store is opened): kept for the run.
    Memory,
    /// settings.db can be read but not written (a read-only file or folder): the progress it holds
    /// is used; changes are kept for this run only.
    ReadOnly,
    /// No settings file could be read or made: defaults, and changes kept for this run only.
    Unsaved,
    /// Another copy of the game holds the data folder: nothing was opened, changes are kept for
    /// this run only. The game does not start on it.
    InUse,
};

}  // namespace lockhaul
