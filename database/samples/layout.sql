-- Two sample layouts: the whole screen, and a main area over a bottom band.
INSERT INTO layoutmst (strLayoutName, strSeq, iScreenWidth, iScreenHeight, iNoOfParition,
  iL1Left, iL1Top, iL1Right, iL1Bottom, bTopMost1)
VALUES ('Full Screen', '01', 1920, 1080, 1, 0, 0, 1920, 1080, 0);
INSERT INTO layoutmst (strLayoutName, strSeq, iScreenWidth, iScreenHeight, iNoOfParition,
  iL1Left, iL1Top, iL1Right, iL1Bottom, bTopMost1,
  iL2Left, iL2Top, iL2Right, iL2Bottom, bTopMost2)
VALUES ('Main and Band', '0102', 1920, 1080, 2, 0, 0, 1920, 960, 0, 0, 960, 1920, 1080, 1);
