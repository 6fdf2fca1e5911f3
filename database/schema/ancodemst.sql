-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE analysiscode (
  strAnCode VARCHAR(15),
  strAnDesc VARCHAR(100),
  dtModified DATETIME
);
