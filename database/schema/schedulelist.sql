-- Generated into a database file by the build (suite-mkdb). Column names carry their kind:
-- str text, i integer, b boolean (0 false, other true), dt date and time as 'YYYY-MM-DD HH:MM:SS'.

CREATE TABLE schedulelist (
  strScheduleName VARCHAR(50),
  strDesc VARCHAR(255),
  strStatus VARCHAR(4),
  bEveryday BOOLEAN,
  strMasterStart VARCHAR(19),
  strMasterEnd VARCHAR(19),
  dtMasterStart DATETIME,
  dtMasterEnd DATETIME,
  dtmodified DATETIME,
  iStartYear INTEGER,
  iStartMonth INTEGER,
  iStartDay INTEGER,
  iStartHour INTEGER,
  iStartMin INTEGER,
  iStartSecond INTEGER,
  iEndYear INTEGER,
  iEndMonth INTEGER,
  iEndDay INTEGER,
  iEndHour INTEGER,
  iEndMin INTEGER,
  iEndSecond INTEGER,
  iUploadYear INTEGER,
  iUploadMonth INTEGER,
  iUploadDay INTEGER,
  iUploadHour INTEGER,
  iUploadMin INTEGER,
  iUploadSecond INTEGER,
  strUploadSuccess VARCHAR(4)
);
