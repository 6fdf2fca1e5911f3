-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE config (
  strBgColor1 VARCHAR(9),
  strBgColor2 VARCHAR(9),
  strTextColor VARCHAR(9),
  iTVCountryCode INTEGER,
  struser VARCHAR(255),
  strpassword VARCHAR(255)
);
