// MySQL destination: statements, writers, type detection, logon, dictionary.
