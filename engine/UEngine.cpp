// Conversion engine: reader and writer contracts, sessions, executor, outputers.
