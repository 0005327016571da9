-- The destination of the example: one table of books.
CREATE DATABASE IF NOT EXISTS library CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;
DROP TABLE IF EXISTS library.book;
CREATE TABLE library.book (
  uri       VARCHAR(255) NOT NULL PRIMARY KEY,
  title     VARCHAR(255),
  author    VARCHAR(255),
  published DATE,
  pages     INT,
  price     DECIMAL(8,2),
  isbn      VARCHAR(20)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
