-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

-- The scheduler's own configuration database (database/sysconfig.dcm in the scheduler's folder).

CREATE TABLE schedulerconfig (
  strIPAddress VARCHAR(15),
  strData1 VARCHAR(4),
  strData2 VARCHAR(255)
);
