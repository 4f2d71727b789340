      * The people of people.dbf, read from its lines converted with
      * their flag, through the copybook zorbel writes for them:
      *   zorbel --with-flag people.dbf flagged.txt
      *   zorbel --layout --copybook --with-flag people.dbf > people.cpy
      *   cobc -x people.cob && ./people
       IDENTIFICATION DIVISION.
       PROGRAM-ID. LIST-PEOPLE.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT PEOPLE-FILE ASSIGN TO "flagged.txt"
               ORGANIZATION IS SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD  PEOPLE-FILE.
           COPY "people.cpy".
       WORKING-STORAGE SECTION.
       01  AT-END              PIC X VALUE "N".
       01  DELETED-COUNT       PIC 9 VALUE 0.
       PROCEDURE DIVISION.
           OPEN INPUT PEOPLE-FILE
           PERFORM UNTIL AT-END = "Y"
               READ PEOPLE-FILE
                   AT END MOVE "Y" TO AT-END
                   NOT AT END
                       IF DELETED = "*"
                           ADD 1 TO DELETED-COUNT
                       ELSE
                           DISPLAY FUNCTION TRIM(NAME-F) " lives in "
                               FUNCTION TRIM(CITY)
                       END-IF
               END-READ
           END-PERFORM
           CLOSE PEOPLE-FILE
           DISPLAY DELETED-COUNT " deleted"
           STOP RUN.
